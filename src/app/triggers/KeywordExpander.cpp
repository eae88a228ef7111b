#include "app/triggers/KeywordExpander.h"

#include "model/ClipboardItem.h"
#include "model/Snippets.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/keymonitor/KeyMonitor.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"
#include "platform/workspace/RunningApplications.h"
#include "services/AppleScriptRunner.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/ViewModel.h"

#include <QPointer>

namespace pellora {

namespace {

// The clipboard's plain text: the first item's that carries any; none when no item does or the
// owner does not answer.
std::optional<QString> plainText(const Pasteboard &pasteboard)
{
    const std::optional<QList<PasteboardItem>> items = pasteboard.items();
    if (!items)
        return std::nullopt;
    for (const PasteboardItem &item : *items) {
        if (item.types().contains(PasteboardType::string))
            return item.string(PasteboardType::string);
    }
    return std::nullopt;
}

} // namespace

bool isPrivateApplication(const RunningApplication &application, const ViewModel &viewModel,
                          const RunningApplication &own)
{
    if (!own.bundleIdentifier.isEmpty() && application.bundleIdentifier == own.bundleIdentifier)
        return true;
    const QList<ExcludedApplication> &excluded = viewModel.excludedApplications();
    return std::any_of(excluded.cbegin(), excluded.cend(), [&](const ExcludedApplication &entry) {
        return application.isNamedBy(entry.bundleIdentifier);
    });
}

KeywordExpander::KeywordExpander(ViewModel &viewModel, Services services, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_services(std::move(services))
{
    connect(&m_viewModel, &ViewModel::snippetExpansionEnabledChanged, this, [this] {
        if (!m_viewModel.snippetExpansionEnabled())
            forgetTypedText();
    });
    connect(&m_viewModel, &ViewModel::excludedApplicationsChanged, this,
            &KeywordExpander::focusChanged);
    connect(&m_services.applications, &RunningApplications::applicationActivated, this,
            &KeywordExpander::focusChanged);
}

KeywordExpander::~KeywordExpander() = default;

void KeywordExpander::focusChanged()
{
    forgetTypedText();
    m_typingIsPrivate.reset();
}

void KeywordExpander::forgetTypedText()
{
    m_buffer.clear();
}

void KeywordExpander::handleInputEvent(const RawInputEvent &event)
{
    switch (event.kind) {
    case RawInputEvent::Kind::buttonPress:
        // A click may move the caret or the focus: what was typed is no longer before it.
        focusChanged();
        return;
    case RawInputEvent::Kind::keyRelease:
        return;
    case RawInputEvent::Kind::keyPress:
        // Another window of the same application took the focus.
        if (event.focusWindow != m_focusWindow) {
            m_focusWindow = event.focusWindow;
            focusChanged();
        }
        if (event.inOwnWindow)
            focusChanged();
        else
            handleKeyPress(event);
        return;
    }
}

void KeywordExpander::handleKeyPress(const RawInputEvent &event)
{
    if (!m_viewModel.snippetExpansionEnabled() ||
        m_viewModel.automaticPasteAvailability() != AutomaticPasteAvailability::ready ||
        (event.modifiers & (EventFlag::command | EventFlag::control))) {
        forgetTypedText();
        return;
    }
    if (isTypingPrivate()) {
        forgetTypedText();
        return;
    }
    // Alt+Tab switches windows: a word it ends was not finished in the window it was typed in.
    if ((event.modifiers & EventFlag::option) && endsWord(event.text)) {
        forgetTypedText();
        m_typingIsPrivate.reset();
        return;
    }
    const bool deleteBackward = event.keyCode == VirtualKeyCode::deleteKey;
    const std::optional<TypedKeywordBuffer::EndedWord> word =
        m_buffer.type(deleteBackward, deleteBackward ? QString() : event.text);
    // Tab and Return may move the focus to another field.
    if (event.keyCode == VirtualKeyCode::tab || event.keyCode == VirtualKeyCode::returnKey)
        m_typingIsPrivate.reset();
    if (word && !word->keyword.isEmpty())
        expand(*word);
}

bool KeywordExpander::isTypingPrivate()
{
    if (!m_typingIsPrivate) {
        RunningApplications &applications = m_services.applications;
        const std::optional<RunningApplication> frontmost = applications.frontmostApplication();
        m_typingIsPrivate =
            (frontmost &&
             isPrivateApplication(*frontmost, m_viewModel, applications.currentApplication())) ||
            isFocusedElementSecureTextField(m_services.focusedElement);
    }
    return *m_typingIsPrivate;
}

void KeywordExpander::expand(const TypedKeywordBuffer::EndedWord &word)
{
    const std::optional<ClipboardItem> item = m_viewModel.snippetForKeyword(word.keyword);
    if (!item || !item->snippet())
        return;
    RunningApplications &applications = m_services.applications;
    const std::optional<RunningApplication> frontmost = applications.frontmostApplication();
    // The field and the application are asked again: the focus may have moved since the word
    // began.
    if (frontmost &&
        isPrivateApplication(*frontmost, m_viewModel, applications.currentApplication()))
        return;
    std::optional<QString> bundleIdentifier;
    if (frontmost && !frontmost->bundleIdentifier.isEmpty())
        bundleIdentifier = frontmost->bundleIdentifier;
    const bool secureField = isFocusedElementSecureTextField(m_services.focusedElement);
    if (!m_viewModel.isSnippetExpansionAllowed(*item, bundleIdentifier, secureField))
        return;

    const SnippetExpansionContext context{.date = m_services.clock.now(),
                                          .clipboardContent = plainText(m_services.pasteboard),
                                          .calendar = SnippetCalendar::current(),
                                          .locale = QLocale()};
    const SnippetExpansion expansion =
        expandSnippetTemplate(item->snippet()->templateText, context);
    const int deleteCount = int(text::graphemeCount(word.keyword) + word.endingLength);
    const int cursorOffset = int(expansion.cursorOffset);

    // A moment for the key that ended the word to reach its application, then the paster's
    // unit: the clipboard write, the erasing, the paste and the caret moves.
    m_services.scheduler.schedule(replacementDelay, [self = QPointer(this), item = *item,
                                                     text = expansion.text, deleteCount,
                                                     cursorOffset, frontmost] {
        if (!self)
            return;
        if (self->m_services.choosePasteChord)
            self->m_services.choosePasteChord(frontmost);
        const QPointer<ViewModel> viewModel(&self->m_viewModel);
        const auto wrote = std::make_shared<bool>(false);
        PelloraAnalytics *analytics = self->m_services.analytics;
        self->m_services.paster.replaceTypedKeyword(
            deleteCount, cursorOffset,
            [viewModel, text, item, wrote] {
                *wrote = viewModel && viewModel->copyTextToPasteboard(text, item);
                return *wrote;
            },
            [wrote, analytics, cursorOffset](bool) {
                if (*wrote && analytics)
                    analytics->logAnalyticsEvent(
                        AnalyticsEvent::snippetAction,
                        {{QStringLiteral("action"), QStringLiteral("expanded")},
                         {QStringLiteral("has_cursor_placeholder"), cursorOffset > 0}});
            });
    });
}

} // namespace pellora
