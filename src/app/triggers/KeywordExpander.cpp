#include "app/triggers/KeywordExpander.h"

#include "model/ClipboardCapture.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/focus/FocusedElement.h"
#include "platform/keymonitor/KeyMonitor.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"
#include "platform/workspace/RunningApplications.h"
#include "services/KeyEventPaster.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/ViewModel.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

// The clipboard's plain text, read on a worker thread: the first item's that carries any; none
// when no item does, the owner does not answer, the text is larger than the bound, or the copy
// is marked as a password manager's or as not to be kept (then no content is asked for).
std::optional<QString> plainText(const Pasteboard &pasteboard)
{
    const std::optional<QList<PasteboardItem>> items = pasteboard.items();
    if (!items)
        return std::nullopt;
    const QSet<QString> &markers = sensitiveMarkerTypes();
    for (const PasteboardItem &item : *items) {
        const QStringList types = item.types();
        if (std::any_of(types.cbegin(), types.cend(),
                        [&](const QString &type) { return markers.contains(type); }))
            return std::nullopt;
    }
    for (const PasteboardItem &item : *items) {
        if (!item.types().contains(PasteboardType::string))
            continue;
        const PasteboardRead read =
            item.read(PasteboardType::string, KeywordExpander::maximumClipboardBytes);
        if (read.status != PasteboardRead::Status::ok)
            return std::nullopt;
        return QString::fromUtf8(read.bytes);
    }
    return std::nullopt;
}

bool usesClipboard(const QString &snippetTemplate)
{
    return snippetTemplate.contains(QLatin1String("{{clipboard}}"));
}

} // namespace

bool isPrivateApplication(const RunningApplication &application, const ViewModel &viewModel,
                          const RunningApplication &own)
{
    if (!own.bundleIdentifier.isEmpty() && application.bundleIdentifier == own.bundleIdentifier)
        return true;
    if (own.processIdentifier > 0 && application.processIdentifier == own.processIdentifier)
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
    m_clipboardReader.setMaxThreadCount(1);
    connect(&m_viewModel, &ViewModel::snippetExpansionEnabledChanged, this, [this] {
        if (!m_viewModel.snippetExpansionEnabled())
            forgetTypedText();
    });
    connect(&m_viewModel, &ViewModel::excludedApplicationsChanged, this,
            &KeywordExpander::focusChanged);
    connect(&m_services.applications, &RunningApplications::applicationActivated, this,
            &KeywordExpander::focusChanged);
}

KeywordExpander::~KeywordExpander()
{
    if (m_pendingReads > 0)
        m_services.pasteboard.interruptReads();
    m_clipboardReader.waitForDone();
}

void KeywordExpander::focusChanged()
{
    forgetTypedText();
    forgetFieldJudgement();
    ++m_focusGeneration;
}

void KeywordExpander::forgetFieldJudgement()
{
    m_typingIsPrivate.reset();
    m_askingField = false;
    // An answer still on its way is about where the focus was.
    ++m_fieldQuestion;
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
        ++m_keyPresses;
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
    const bool deleteBackward = event.keyCode == VirtualKeyCode::deleteKey;
    // A shortcut (Ctrl+L, Alt+D, F6...), a key that moves rather than types, Tab and Return may
    // each take the focus to another field: the next key typed asks what the field is.
    // The modifier keys themselves (virtual key codes 54 to 63: Command, Shift, Caps Lock,
    // Option, Control, Function) are pressed on the way to a character or a shortcut.
    const bool isModifierKey = event.keyCode && *event.keyCode >= 54 && *event.keyCode <= 63;
    const bool typesText = deleteBackward || isModifierKey ||
                           (!event.text.isEmpty() && !containsControlCharacter(event.text));
    const bool isShortcut =
        event.modifiers & (EventFlag::command | EventFlag::control | EventFlag::option);
    if (isShortcut || !typesText)
        forgetFieldJudgement();
    if (!m_viewModel.snippetExpansionEnabled() ||
        m_viewModel.automaticPasteAvailability() != AutomaticPasteAvailability::ready ||
        (event.modifiers & (EventFlag::command | EventFlag::control))) {
        forgetTypedText();
        return;
    }
    // Alt+Tab switches windows: a word it ends was not finished in the window it was typed in.
    if ((event.modifiers & EventFlag::option) && endsWord(event.text)) {
        forgetTypedText();
        return;
    }
    if (endsWord(event.text)) {
        // Each word's field is judged anew at its first key: an application may move the
        // focus itself (a login form to its password field), which only a read finds. A field
        // judged private only because it could not be read yet (an application that builds its
        // accessibility tree when first asked can take longer than a read may) is asked again
        // too, at most once a word. The word ending now is judged by its expansion's own read.
        const bool judgedPrivate = m_typingIsPrivate.value_or(false);
        forgetFieldJudgement();
        if (judgedPrivate) {
            forgetTypedText();
            return;
        }
    } else if (isTypingPrivate().value_or(false)) {
        forgetTypedText();
        return;
    }
    // While the answer is on its way the keys are kept: it wipes them should the field be
    // private, and a word that ends before it comes is judged again on its own.
    const std::optional<TypedKeywordBuffer::EndedWord> word =
        m_buffer.type(deleteBackward, deleteBackward ? QString() : event.text);
    if (word && !word->keyword.isEmpty())
        expand(*word, event.text);
}

std::optional<bool> KeywordExpander::isTypingPrivate()
{
    if (!m_typingIsPrivate && !m_askingField) {
        RunningApplications &applications = m_services.applications;
        const std::optional<RunningApplication> frontmost = applications.frontmostApplication();
        if (frontmost &&
            isPrivateApplication(*frontmost, m_viewModel, applications.currentApplication()))
            m_typingIsPrivate = true;
        else
            askWhetherFieldIsPrivate();
    }
    return m_typingIsPrivate;
}

void KeywordExpander::askWhetherFieldIsPrivate()
{
    const quint64 question = ++m_fieldQuestion;
    m_askingField = true;
    m_services.focusedElement.readFocusedElement(
        [self = QPointer(this), question](std::optional<FocusedElementAttributes> focused) {
            if (!self)
                return;
            self->focusMovedSincePreviousAnswer();
            if (question != self->m_fieldQuestion)
                return;
            self->m_askingField = false;
            self->m_typingIsPrivate = isFocusedElementSecureTextField(focused);
            if (*self->m_typingIsPrivate)
                self->forgetTypedText();
        });
}

bool KeywordExpander::focusMovedSincePreviousAnswer()
{
    const quint64 moves = m_services.focusedElement.focusMoves();
    return std::exchange(m_focusMovesAnswered, moves) != moves;
}

void KeywordExpander::expand(const TypedKeywordBuffer::EndedWord &word, const QString &ending)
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
    // Where the word ended: a key, a click or a focus move while the answer is on its way
    // stops the replacement.
    const TypingPlace place = currentPlace();
    const int deleteCount = int(text::graphemeCount(word.keyword) + word.endingLength);
    const Date now = m_services.clock.now();
    // The field judged is the one that took the word and its ending, as the application
    // shows it once they came: where the focus moved on before the ending key, the field the
    // word was typed in does not show it, and the field that took it is judged instead.
    // A Return that a field takes as a line break types one.
    QString typed = word.keyword + ending;
    typed.replace(u'\r', u'\n');
    m_services.focusedElement.readFieldThatTook(
        typed, [self = QPointer(this), item = *item, bundleIdentifier, place, deleteCount,
                now](std::optional<FocusedElementAttributes> focused) {
            // Found in another field than the read before it: the focus moved since.
            if (!self || self->focusMovedSincePreviousAnswer() || !self->isStillAt(place) ||
                !self->m_viewModel.isSnippetExpansionAllowed(
                    item, bundleIdentifier, isFocusedElementSecureTextField(focused)))
                return;
            self->expandAt(item, deleteCount, now, place);
        });
}

void KeywordExpander::expandAt(const ClipboardItem &item, int deleteCount, Date now,
                               const TypingPlace &place)
{
    const auto expandWith = [self = QPointer(this), item, deleteCount, now,
                             place](std::optional<QString> clipboardText) {
        if (!self)
            return;
        const SnippetExpansionContext context{.date = now,
                                              .clipboardContent = std::move(clipboardText),
                                              .calendar = SnippetCalendar::current(),
                                              .locale = QLocale()};
        self->replace(item, expandSnippetTemplate(item.snippet()->templateText, context),
                      deleteCount, place);
    };
    if (usesClipboard(item.snippet()->templateText))
        readClipboardText(expandWith);
    else
        expandWith(std::nullopt);
}

KeywordExpander::TypingPlace KeywordExpander::currentPlace()
{
    return {m_keyPresses, m_focusGeneration, m_services.applications.frontmostApplication()};
}

bool KeywordExpander::isStillAt(const TypingPlace &place)
{
    const TypingPlace now = currentPlace();
    const auto windowOf = [](const std::optional<RunningApplication> &application) {
        return application ? std::pair(application->processIdentifier, application->window)
                           : std::pair(qint64(0), quint64(0));
    };
    return now.keyPresses == place.keyPresses && now.focusGeneration == place.focusGeneration &&
           place.frontmost &&
           windowOf(now.frontmost) == windowOf(place.frontmost);
}

bool KeywordExpander::isStillAtAfterCatchingUp(const TypingPlace &place)
{
    if (m_services.keys)
        m_services.keys->catchUp();
    return isStillAt(place);
}

void KeywordExpander::readClipboardText(std::function<void(std::optional<QString>)> done)
{
    // The first of the answer and the time limit settles it; the other is ignored.
    struct Read {
        std::function<void(std::optional<QString>)> done;
        bool settled = false;
    };
    const auto read = std::make_shared<Read>(Read{std::move(done)});
    const auto settle = [self = QPointer(this), read](const std::optional<QString> &text) {
        if (std::exchange(read->settled, true))
            return;
        if (self)
            --self->m_pendingReads;
        read->done(text);
    };
    ++m_pendingReads;
    m_services.scheduler.schedule(clipboardReadLimit, [settle] { settle(std::nullopt); });
    const Pasteboard *pasteboard = &m_services.pasteboard;
    // The destructor waits for the read, so this object outlives it; what it posts is dropped
    // should the object go before it is delivered.
    m_clipboardReader.start([this, pasteboard, settle] {
        std::optional<QString> text = plainText(*pasteboard);
        QMetaObject::invokeMethod(
            this, [settle, text = std::move(text)]() mutable { settle(std::move(text)); },
            Qt::QueuedConnection);
    });
}

void KeywordExpander::replace(const ClipboardItem &item, const SnippetExpansion &expansion,
                              int deleteCount, const TypingPlace &place)
{
    const int cursorOffset = int(expansion.cursorOffset);
    // Once the monitor's events at hand are handled, the paster's unit: the clipboard write,
    // the erasing, the paste and the caret moves. The server hands the keys that ended the
    // word to their window before any key posted after them, so there is nothing to wait for.
    // All of it only where the word was typed and while no key followed it: elsewhere, or
    // after such a key, the erasing would take the user's own words. The paster may have to
    // wait (for a modifier to be let go, for another paste): the last look comes right before
    // the clipboard is written. Where the paster holds the typing, the write comes once the
    // keyboards are held, keys typed from then on follow the snippet, and the replacement goes
    // out: the clipboard holds the snippet only when the keyword is replaced.
    m_services.scheduler.schedule(
        0, [self = QPointer(this), item, text = expansion.text, deleteCount, cursorOffset, place] {
            if (!self || !self->isStillAt(place))
                return;
            const QPointer<ViewModel> viewModel(&self->m_viewModel);
            const auto wrote = std::make_shared<bool>(false);
            PelloraAnalytics *analytics = self->m_services.analytics;
            self->m_services.paster.replaceTypedKeyword(
                deleteCount, cursorOffset,
                [self, viewModel, text, item, place, wrote] {
                    if (!self || !viewModel || !self->isStillAtAfterCatchingUp(place))
                        return false;
                    *wrote = viewModel->copyTextToPasteboard(text, item);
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
