#include "viewmodel/ViewModel.h"

#include "model/ClipboardDataError.h"
#include "model/PasteboardWriteBack.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "services/KeyEventPaster.h"
#include "services/PelloraAnalytics.h"
#include "services/ScreenReaderAnnouncements.h"
#include "viewmodel/ActionAnnouncements.h"

#include <QPointer>

#include <memory>

namespace pellora {

namespace {

QString pasteResult(bool posted)
{
    return posted ? u"success"_qs : u"copied_only"_qs;
}

// The chord that pastes where the paste was meant to go.
PasteChord chordOf(const QPointer<KeyEventPaster> &paster)
{
    return paster ? paster->lastPasteChord() : PasteChord::ctrlV;
}

QVariantMap withResult(QVariantMap parameters, const QString &result)
{
    parameters.insert(u"result"_qs, result);
    return parameters;
}

} // namespace

bool ViewModel::copyTextToPasteboard(const QString &text, const std::optional<ClipboardItem> &item)
{
    m_systemPasteboard.clearContents();
    if (!m_systemPasteboard.setString(text, PasteboardType::string)) {
        setPersistenceError(ClipboardDataError::pasteboardWriteFailed().errorDescription());
        return false;
    }
    ownPasteboardWrite(m_systemPasteboard.changeCount(), item);
    return true;
}

void ViewModel::pasteTransformedText(const QString &text, const std::optional<ClipboardItem> &item,
                                     KeyEventPaster &paster, std::function<void()> finished)
{
    const QVariantMap action{{u"action"_qs, u"paste_transformed_text"_qs}};
    // The write is part of the paster's unit, so no other write of ours can come between it and
    // the strokes that paste it.
    const auto wrote = std::make_shared<bool>(false);
    paster.performPaste(
        [self = QPointer<ViewModel>(this), text, item, wrote] {
            *wrote = self && self->copyTextToPasteboard(text, item);
            return *wrote;
        },
        [self = QPointer<ViewModel>(this), action, wrote, paster = QPointer(&paster),
         finished = std::move(finished)](bool posted) {
            if (self && !*wrote) {
                self->sendEvent(AnalyticsEvent::clipboardAction, withResult(action, u"failed"_qs));
            } else if (self) {
                self->sendEvent(AnalyticsEvent::clipboardAction,
                                withResult(action, pasteResult(posted)));
                self->announceInAccessibilityMode(
                    posted ? ActionAnnouncements::pastedTransformedText()
                           : ActionAnnouncements::copiedTransformedText(chordOf(paster)),
                    AnnouncementPriority::medium);
            }
            if (finished)
                finished();
        });
}

void ViewModel::pasteClip(const ClipboardItem &item, bool asPlainText, KeyEventPaster &paster,
                          std::function<void()> finished)
{
    const QVariantMap described{{u"action"_qs, asPlainText ? u"paste_plain_text"_qs : u"paste"_qs},
                                {u"content_type"_qs, ClipboardItem::kindRawValue(item.kind())}};
    const auto wrote = std::make_shared<bool>(false);
    paster.performPaste(
        [self = QPointer<ViewModel>(this), item, asPlainText, wrote] {
            if (!self)
                return false;
            const std::optional<std::int64_t> changeCount = self->writeClip(item, asPlainText);
            if (changeCount)
                self->ownPasteboardWrite(*changeCount, item);
            *wrote = changeCount.has_value();
            return *wrote;
        },
        [self = QPointer<ViewModel>(this), described, title = item.title(), wrote,
         paster = QPointer(&paster), finished = std::move(finished)](bool posted) {
            if (self && !*wrote) {
                self->sendEvent(AnalyticsEvent::clipboardAction,
                                withResult(described, u"failed"_qs));
            } else if (self) {
                // The search may have changed while the paste was typed: read it now.
                QVariantMap parameters = withResult(described, pasteResult(posted));
                parameters.insert(self->searchStateParameters());
                self->sendEvent(AnalyticsEvent::clipboardAction, parameters);
                self->announceInAccessibilityMode(
                    posted ? ActionAnnouncements::pasted(title)
                           : ActionAnnouncements::copiedPressToPaste(title, chordOf(paster)),
                    AnnouncementPriority::medium);
            }
            if (finished)
                finished();
        });
}

bool ViewModel::copyClip(const ClipboardItem &item, bool asPlainText, bool announce)
{
    const std::optional<std::int64_t> changeCount = writeClip(item, asPlainText);
    if (changeCount)
        ownPasteboardWrite(*changeCount, item);

    QVariantMap parameters{{u"action"_qs, asPlainText ? u"copy_plain_text"_qs : u"copy"_qs},
                           {u"content_type"_qs, ClipboardItem::kindRawValue(item.kind())},
                           {u"result"_qs, changeCount ? u"success"_qs : u"failed"_qs}};
    parameters.insert(searchStateParameters());
    sendEvent(AnalyticsEvent::clipboardAction, parameters);

    if (announce) {
        if (changeCount) {
            announceInAccessibilityMode(ActionAnnouncements::copied(item.title()),
                                        AnnouncementPriority::medium);
        } else {
            announceInAccessibilityMode(ActionAnnouncements::copyFailed(m_persistenceError.value_or(
                                            ActionAnnouncements::itemNotRestored())),
                                        AnnouncementPriority::high);
        }
    }
    return changeCount.has_value();
}

std::optional<std::int64_t> ViewModel::writeClip(const ClipboardItem &item, bool asPlainText)
{
    try {
        return asPlainText ? writePlainTextToPasteboard(item, m_systemPasteboard)
                           : writeToPasteboard(item, m_systemPasteboard);
    } catch (const std::exception &error) {
        setPersistenceError(describeError(error));
        return std::nullopt;
    }
}

void ViewModel::ownPasteboardWrite(std::int64_t changeCount,
                                   const std::optional<ClipboardItem> &item)
{
    m_ignoredPasteboardChangeCount = changeCount;
    if (item)
        recordClipUse(item->id());
}

void ViewModel::announceInAccessibilityMode(const QString &message, int priority)
{
    if (m_accessibilityModeEnabled)
        announceForScreenReader(message, priority, m_environment.announcer);
}

QVariantMap ViewModel::searchStateParameters() const
{
    return {{u"search_active"_qs, !m_searchQuery.isEmpty()},
            {u"filters_active"_qs, m_searchFilters.hasActiveFilters()}};
}

} // namespace pellora
