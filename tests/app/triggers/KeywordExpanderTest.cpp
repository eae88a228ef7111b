// Typed-keyword expansion over recorded key presses: what is kept, when a word expands and
// what the paster is asked to type.
#include "app/triggers/KeywordExpander.h"

#include "platform/focus/FocusedElement.h"
#include "platform/keymonitor/InMemoryKeyMonitor.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"
#include "support/EventLoop.h"
#include "viewmodel/ViewModelFixture.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using viewmodeltest::textItem;

ClipboardItem snippetItem(const QString &keyword, const QString &snippetTemplate, Date date)
{
    return textItem(keyword + u" snippet"_qs, date)
        .updatingSnippet(SnippetDefinition{.folder = std::nullopt,
                                           .keyword = keyword,
                                           .templateText = snippetTemplate,
                                           .isExpansionEnabled = true});
}

RunningApplication editor(const QString &id = u"org.gnome.TextEditor"_qs)
{
    RunningApplication application;
    application.bundleIdentifier = id;
    application.linuxNames = {id};
    application.processIdentifier = 4242;
    return application;
}

class KeywordExpanderTest : public viewmodeltest::ViewModelTest {
protected:
    struct Replacement {
        int deleteCount;
        int leftArrowCount;
        bool operator==(const Replacement &) const = default;
    };

    KeywordExpanderTest()
    {
        viewModel->setSnippetExpansionEnabled(true);
        focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, std::nullopt});
        runningApplications.bringToFront(editor());
        takeEvents();
    }

    // Types the keys, one press each: '\b' is Delete backward, '\x01' Ctrl+A, '\x02' an arrow
    // key (types nothing), '\x03' Alt+Tab, anything else types itself.
    void type(const QString &keys, bool inOwnWindow = false)
    {
        for (const QStringView key : text::graphemeClusters(keys)) {
            RawInputEvent event;
            event.kind = RawInputEvent::Kind::keyPress;
            event.inOwnWindow = inOwnWindow;
            event.focusWindow = focusWindow;
            if (key == u"\b") {
                event.keyCode = VirtualKeyCode::deleteKey;
                event.text = u"\b"_qs;
            } else if (key == u"\x01") {
                event.keyCode = 0;
                event.text = u"a"_qs;
                event.modifiers = EventFlag::command;
            } else if (key == u"\x03") {
                event.keyCode = VirtualKeyCode::tab;
                event.text = u"\t"_qs;
                event.modifiers = EventFlag::option;
            } else if (key == u"\x02") {
                event.keyCode = VirtualKeyCode::leftArrow;
            } else {
                event.text = key.toString();
                if (key == u" ")
                    event.keyCode = VirtualKeyCode::space;
                else if (key == u"\r")
                    event.keyCode = VirtualKeyCode::returnKey;
                else if (key == u"\t")
                    event.keyCode = VirtualKeyCode::tab;
            }
            expander.handleInputEvent(event);
        }
    }

    void click()
    {
        RawInputEvent click;
        click.kind = RawInputEvent::Kind::buttonPress;
        click.button = 1;
        expander.handleInputEvent(click);
    }

    // Waits until the expansion's clipboard read has come back to the main thread.
    bool clipboardReadEnds()
    {
        return test::processEventsUntil([&] { return !expander.isReadingClipboard(); }, 10);
    }

    // The replacements posted once the event loop has come round.
    std::vector<Replacement> replacementsAfterTheWait()
    {
        clock.runDueTasks();
        return std::exchange(replacements, {});
    }

    ViewModel &makeViewModelWithSnippets()
    {
        storeItems({snippetItem(u"sig"_qs, u"Kind regards"_qs, clock.now()),
                    snippetItem(u"addr"_qs, u"Main St {{cursor}}12345"_qs, clock.now()),
                    snippetItem(u"clip"_qs, u"<{{clipboard}}>"_qs, clock.now()),
                    snippetItem(QString(65, u'k'), u"long"_qs, clock.now())});
        return makeViewModel();
    }

    ViewModel &model = makeViewModelWithSnippets();
    // The window the typed keys go to.
    quint64 focusWindow = 0x400001;
    std::vector<Replacement> replacements;
    KeyEventPaster recordingPaster{[] { return true; },
                                      [](PasteChord, const auto &, const auto &) {},
                                      [this](int deleteCount, int leftArrowCount, PasteChord,
                                             const KeyEventPaster::ClipboardWrite &write,
                                             const KeyEventPaster::Completion &done) {
                                          const Replacement asked{deleteCount, leftArrowCount};
                                          const bool wrote = write();
                                          if (wrote)
                                              replacements.push_back(asked);
                                          done(wrote);
                                      },
                                      [](const auto &write, const auto &done) { done(write()); }};
    InMemoryFocusedElementReader focus;
    KeywordExpander expander{model,
                             KeywordExpander::Services{clock, clock, runningApplications, focus,
                                                       pasteboard, recordingPaster, &analytics}};
};

TEST_F(KeywordExpanderTest, WordsThatExpand)
{
    struct Case {
        const char *name;
        QString keys;
        std::optional<Replacement> replacement;
    };
    const std::vector<Case> cases{
        {"keyword and space", u"sig "_qs, Replacement{4, 0}},
        {"another letter case", u"SiG "_qs, Replacement{4, 0}},
        {"ended by return", u"sig\r"_qs, Replacement{4, 0}},
        {"ended by tab", u"sig\t"_qs, Replacement{4, 0}},
        {"after a previous word", u"dear sig "_qs, Replacement{4, 0}},
        {"a typo taken back", u"sigg\b "_qs, Replacement{4, 0}},
        {"an arrow key changes nothing", u"si\x02g "_qs, Replacement{4, 0}},
        {"cursor mark five characters before the end", u"addr "_qs, Replacement{5, 5}},
        {"right after other letters", u"xsig "_qs, std::nullopt},
        {"Escape forgets the word", u"si\x1bg "_qs, std::nullopt},
        {"a Ctrl shortcut forgets the word", u"si\x01g "_qs, std::nullopt},
        {"Alt+Tab to another window forgets the word", u"sig\x03 "_qs, std::nullopt},
        {"not ended", u"sig"_qs, std::nullopt},
        {"a disabled or unknown word", u"sigs "_qs, std::nullopt},
        {"over 64 characters only the last 64 are kept", QString(70, u'k') + u' ', std::nullopt},
        {"a keyword over 64 characters never expands", QString(65, u'k') + u' ', std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        type(testCase.keys);
        const std::vector<Replacement> posted = replacementsAfterTheWait();
        if (testCase.replacement)
            EXPECT_EQ(posted, std::vector<Replacement>{*testCase.replacement});
        else
            EXPECT_TRUE(posted.empty());
        type(u" "_qs); // the next case starts a new word
        replacementsAfterTheWait();
    }
}

TEST_F(KeywordExpanderTest, TheBufferKeepsAtMostTheLast64Characters)
{
    type(QString(70, u'x'));
    EXPECT_EQ(expander.typedLength(), 64);
    type(u"👍🏽"_qs);
    EXPECT_EQ(expander.typedLength(), 64);
    type(u"\b"_qs);
    EXPECT_EQ(expander.typedLength(), 63);
}

TEST_F(KeywordExpanderTest, ExpansionWritesTheClipboardAfterTheWaitAndReportsTheCursorMark)
{
    pasteboard.clearContents();
    pasteboard.setString(u"before"_qs, PasteboardType::string);
    type(u"clip "_qs);
    EXPECT_EQ(pasteboard.items()->first().string(PasteboardType::string), u"before"_qs)
        << "not before the wait";
    ASSERT_TRUE(clipboardReadEnds());
    ASSERT_EQ(replacementsAfterTheWait(), (std::vector<Replacement>{{5, 0}}));
    EXPECT_EQ(pasteboard.items()->first().string(PasteboardType::string), u"<before>"_qs);

    type(u"addr "_qs);
    replacementsAfterTheWait();
    const std::vector<viewmodeltest::Event> events = takeEvents();
    std::vector<bool> placeholders;
    for (const viewmodeltest::Event &event : events) {
        if (event.name == u"snippet_action"_qs) {
            EXPECT_EQ(event.parameters.value(u"action"_qs), u"expanded"_qs);
            placeholders.push_back(event.parameters.value(u"has_cursor_placeholder"_qs).toBool());
        }
    }
    EXPECT_EQ(placeholders, (std::vector<bool>{false, true}));
}

TEST_F(KeywordExpanderTest, NothingIsKeptOrExpandedWhereTypingIsPrivate)
{
    const RunningApplication passwordManager = editor(u"org.keepassxc.KeePassXC"_qs);
    struct Case {
        const char *name;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases{
        {"a password field",
         [&] {
             focus.setFocusedElement(
                 FocusedElementAttributes{secureTextFieldRole.toString(), std::nullopt});
         }},
        {"no answer from the accessibility service", [&] { focus.setFocusedElement({}); }},
        {"an application excluded from capture",
         [&] { runningApplications.bringToFront(passwordManager); }},
        {"an application where expansion is off",
         [&] {
             viewModel->setSnippetExpansionExcludedApplications(
                 {ExcludedApplication{u"org.gnome.TextEditor"_qs, u"Editor"_qs, {}, false}});
         }},
        {"expansion switched off", [&] { viewModel->setSnippetExpansionEnabled(false); }},
        {"paste access missing",
         [&] {
             permissions = {false, false, false};
             viewModel->refreshPermissions(false, false);
         }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.setUp();
        expander.focusChanged();
        type(u"si"_qs);
        if (std::string_view(testCase.name) != "an application where expansion is off") {
            EXPECT_EQ(expander.typedLength(), 0);
        }
        type(u"g "_qs);
        EXPECT_TRUE(replacementsAfterTheWait().empty());

        focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, std::nullopt});
        runningApplications.bringToFront(editor());
        viewModel->setSnippetExpansionExcludedApplications({});
        viewModel->setSnippetExpansionEnabled(true);
        permissions = {true, true, false};
        viewModel->refreshPermissions(false, false);
        expander.focusChanged();
    }
    type(u"sig "_qs);
    EXPECT_EQ(replacementsAfterTheWait().size(), 1u) << "expands again once allowed";
}

TEST_F(KeywordExpanderTest, APasswordFieldFocusedAfterTheWordBeganStillBlocksIt)
{
    type(u"sig"_qs);
    focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, secureTextFieldRole.toString()});
    type(u" "_qs);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
}

TEST_F(KeywordExpanderTest, AFieldJudgedPrivateIsAskedAgainOnceAWord)
{
    // The application could not answer yet (it builds its accessibility tree when first
    // asked): that word is lost, the next one expands.
    focus.setFocusedElement(std::nullopt);
    expander.focusChanged();
    type(u"sig "_qs);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
    focus.setFocusedElement(FocusedElementAttributes{u"paragraph"_qs, std::nullopt});
    type(u"sig "_qs);
    EXPECT_EQ(replacementsAfterTheWait().size(), 1u);

    // A password field stays private word after word, asked once a word, keeping nothing.
    focus.setFocusedElement(FocusedElementAttributes{secureTextFieldRole.toString(), std::nullopt});
    expander.focusChanged();
    const int asked = focus.readCount();
    type(u"ab cd sig "_qs);
    EXPECT_EQ(focus.readCount() - asked, 3);
    EXPECT_EQ(expander.typedLength(), 0);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
}

TEST_F(KeywordExpanderTest, FocusChangesClicksAndOwnWindowsForgetTheWord)
{
    const std::vector<std::pair<const char *, std::function<void()>>> cases{
        {"another application in front",
         [&] { runningApplications.bringToFront(editor(u"org.gnome.Terminal"_qs)); }},
        {"a click", [&] { click(); }},
        {"a key in a window of ours", [&] { type(u"x"_qs, true); }},
        {"expansion switched off and on",
         [&] {
             viewModel->setSnippetExpansionEnabled(false);
             viewModel->setSnippetExpansionEnabled(true);
         }},
    };
    for (const auto &[name, between] : cases) {
        SCOPED_TRACE(name);
        type(u"si"_qs);
        ASSERT_EQ(expander.typedLength(), 2);
        between();
        EXPECT_EQ(expander.typedLength(), 0);
        type(u"g "_qs);
        EXPECT_TRUE(replacementsAfterTheWait().empty());
        runningApplications.bringToFront(editor());
    }
}

TEST_F(KeywordExpanderTest, KeysGoingToAnotherWindowForgetTheWord)
{
    type(u"si"_qs);
    focusWindow = 0x400002; // another window of the same application
    type(u"g "_qs);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
    type(u"sig "_qs);
    EXPECT_EQ(replacementsAfterTheWait().size(), 1u);
}

TEST_F(KeywordExpanderTest, TheReplacementIsTypedOnlyWhereTheWordWasTyped)
{
    RunningApplication otherWindow = editor();
    otherWindow.window = 0x500002;
    const std::vector<std::pair<const char *, std::function<void()>>> cases{
        {"another window of the application in front",
         [&] { runningApplications.bringToFront(otherWindow); }},
        {"another application in front",
         [&] { runningApplications.bringToFront(editor(u"org.kde.kate"_qs)); }},
        {"the focus moved to another field",
         [&] {
             focus.moveFocus(FocusedElementAttributes{u"text"_qs, std::nullopt});
         }},
        {"a click", [&] { click(); }},
    };
    for (const auto &[name, between] : cases) {
        SCOPED_TRACE(name);
        const std::int64_t changeCount = pasteboard.changeCount();
        type(u"sig"_qs);
        // The field is read once more when the word ends; it answers after the change.
        focus.holdAnswers();
        type(u" "_qs);
        between();
        focus.releaseAnswers();
        EXPECT_TRUE(replacementsAfterTheWait().empty());
        EXPECT_EQ(pasteboard.changeCount(), changeCount) << "nothing is even copied";
        runningApplications.bringToFront(editor());
        expander.focusChanged();
    }
    type(u"sig "_qs);
    EXPECT_EQ(replacementsAfterTheWait().size(), 1u) << "and where it stays, it is";
}

TEST_F(KeywordExpanderTest, AKeyPressedAfterTheWordEndedStopsTheReplacementAndTheCopy)
{
    // Keys come through a monitor, which may still have some on their way when the clipboard
    // is about to be written.
    InMemoryKeyMonitor keys(clock);
    KeywordExpander::Services services{clock,     clock,           runningApplications, focus,
                                       pasteboard, recordingPaster, &analytics};
    services.keys = &keys;
    KeywordExpander watched(model, services);
    keys.setHandler([&](const RawInputEvent &event) { watched.handleInputEvent(event); });
    ASSERT_TRUE(keys.start());
    keys.setFocusWindow(focusWindow);
    constexpr quint32 keyN = 45;
    constexpr quint32 shiftKey = 56;
    const auto typeWord = [&](const QString &word) {
        for (const QChar character : word) {
            const quint32 code = character == u' ' ? VirtualKeyCode::space : keyN;
            keys.press(code, QString(character));
            keys.release(code);
        }
    };
    struct Case {
        const char *name;
        std::function<void()> afterTheWord;
        bool replaced;
    };
    const std::vector<Case> cases{
        {"a letter typed on", [&] { keys.press(keyN, u"n"_qs); }, false},
        {"a letter on its way when the clipboard would be written",
         [&] {
             keys.setEventsOnTheirWay(true);
             keys.press(keyN, u"n"_qs);
         },
         false},
        {"Shift pressed for the next capital", [&] { keys.press(shiftKey); }, false},
        {"only the key that ended the word let go", [&] { keys.release(VirtualKeyCode::space); },
         true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::int64_t changeCount = pasteboard.changeCount();
        typeWord(u" sig"_qs);
        keys.press(VirtualKeyCode::space, u" "_qs);
        testCase.afterTheWord();
        const std::vector<Replacement> posted = replacementsAfterTheWait();
        if (testCase.replaced) {
            EXPECT_EQ(posted, (std::vector<Replacement>{{4, 0}}));
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(pasteboard.changeCount(), changeCount) << "the clipboard is left as it was";
        }
        keys.setEventsOnTheirWay(false);
        keys.stop();
        ASSERT_TRUE(keys.start());
    }
}

TEST_F(KeywordExpanderTest, TheClipboardIsReadOnlyForASnippetThatShowsItAndNeverWhenSecret)
{
    pasteboard.copyStringFromOtherApplication(u"an ordinary copy"_qs);
    const int readsBefore = pasteboard.contentReadCount();
    type(u"sig "_qs);
    ASSERT_EQ(replacementsAfterTheWait().size(), 1u);
    EXPECT_EQ(pasteboard.contentReadCount(), readsBefore) << "Kind regards shows no clipboard";

    PasteboardItemContents secret;
    pasteboard.setData(secret, "hunter2", PasteboardType::string);
    pasteboard.setData(secret, "", PasteboardType::concealed);
    pasteboard.copyFromOtherApplication(QList<PasteboardItemContents>{secret});
    const int readsOfTheSecret = pasteboard.contentReadCount();
    type(u"clip "_qs);
    ASSERT_TRUE(clipboardReadEnds());
    ASSERT_EQ(replacementsAfterTheWait().size(), 1u);
    EXPECT_EQ(pasteboard.contentReadCount(), readsOfTheSecret) << "the password is never read";
    EXPECT_EQ(pasteboard.items()->first().string(PasteboardType::string), u"<>"_qs);
}

// A clipboard whose owner answers only when the test lets it.
class HeldPasteboard final : public InMemoryPasteboard {
public:
    std::optional<QList<PasteboardItem>> items() const override
    {
        if (QThread::currentThread() != qApp->thread())
            m_answer.acquire();
        return InMemoryPasteboard::items();
    }
    void answer() { m_answer.release(); }

private:
    mutable QSemaphore m_answer;
};

TEST_F(KeywordExpanderTest, AClipboardThatDoesNotAnswerHoldsNothingUpBeyondTheLimit)
{
    HeldPasteboard held;
    held.copyStringFromOtherApplication(u"late"_qs);
    {
        KeywordExpander heldExpander(
            model, {clock, clock, runningApplications, focus, held, recordingPaster, &analytics});
        RawInputEvent key;
        key.focusWindow = focusWindow;
        for (const QChar character : u"clip "_qs) {
            key.text = QString(character);
            key.keyCode = character == u' ' ? std::optional<quint32>(VirtualKeyCode::space)
                                            : std::optional<quint32>();
            heldExpander.handleInputEvent(key);
        }
        EXPECT_TRUE(heldExpander.isReadingClipboard());
        clock.advance(KeywordExpander::clipboardReadLimit);
        EXPECT_FALSE(heldExpander.isReadingClipboard());
        EXPECT_EQ(replacementsAfterTheWait(), (std::vector<Replacement>{{5, 0}}));
        EXPECT_EQ(pasteboard.items()->first().string(PasteboardType::string), u"<>"_qs)
            << "the snippet goes without the clipboard text";
        held.answer();
    }
    // The expander waited for its read to end before it went.
}

TEST_F(KeywordExpanderTest, ThePasswordFieldQuestionIsAskedAgainAfterAShortcutOrAFocusMove)
{
    const FocusedElementAttributes password{secureTextFieldRole.toString(), std::nullopt};
    type(u"ab"_qs);
    ASSERT_EQ(expander.typedLength(), 2);
    // Ctrl+L takes the focus to another field, which hides what is typed.
    type(u"\x01"_qs);
    focus.setFocusedElement(password);
    type(u"abc"_qs);
    EXPECT_EQ(expander.typedLength(), 0) << "Ctrl+L";

    // Shift on its way to a capital letter moves nothing: the field is not asked again.
    focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, std::nullopt});
    expander.focusChanged();
    type(u"ab"_qs);
    const int asked = focus.readCount();
    RawInputEvent shift;
    shift.keyCode = 56;
    shift.focusWindow = focusWindow;
    expander.handleInputEvent(shift);
    type(u"C"_qs);
    EXPECT_EQ(focus.readCount(), asked);
    EXPECT_EQ(expander.typedLength(), 3);
    // The application moves the focus itself (a login dialog's password field): the next
    // word's first key finds it there, and nothing typed there is kept.
    focus.moveFocus(password);
    type(u" d"_qs);
    EXPECT_EQ(expander.typedLength(), 0) << "a focus move found at the next word";
    type(u"ef"_qs);
    EXPECT_EQ(expander.typedLength(), 0);
}

TEST(TypedKeywordBufferTest, CharactersDroppedTakenBackOrForgottenAreOverwritten)
{
    const auto holds = [](const TypedKeywordBuffer &buffer, QStringView text) {
        return buffer.storage().contains(text);
    };
    const auto spareIsZero = [](const TypedKeywordBuffer &buffer) {
        const QStringView spare = buffer.storage().mid(buffer.storage().indexOf(u'\0'));
        return std::all_of(spare.begin(), spare.end(), [](QChar unit) { return unit == u'\0'; });
    };
    TypedKeywordBuffer buffer;
    for (const QChar character : u"hunter2"_qs + QString(64, u'x'))
        buffer.type(false, QString(character));
    EXPECT_EQ(buffer.length(), 64);
    EXPECT_FALSE(holds(buffer, u"hunter2")) << "dropped from the front";
    EXPECT_FALSE(holds(buffer, u"2")) << "not even its last character";
    EXPECT_TRUE(spareIsZero(buffer));

    buffer.clear();
    for (const QChar character : u"secret"_qs)
        buffer.type(false, QString(character));
    buffer.type(true, {});
    EXPECT_TRUE(holds(buffer, u"secre"));
    EXPECT_FALSE(holds(buffer, u"secret")) << "taken back";
    std::optional<TypedKeywordBuffer::EndedWord> word = buffer.type(false, u" "_qs);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->keyword, u"secre"_qs);
    EXPECT_TRUE(std::all_of(buffer.storage().begin(), buffer.storage().end(), [](QChar unit) {
        return unit == u'\0';
    })) << "the ended word is forgotten";
}

TEST_F(KeywordExpanderTest, OwnWindowsNeverExpandAndAreNeverAskedAbout)
{
    const int asked = focus.readCount();
    type(u"sig "_qs, true);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
    // Ours by its process alone, as a window without a desktop entry is.
    RunningApplication own = runningApplications.currentApplication();
    own.bundleIdentifier.clear();
    own.linuxNames.clear();
    runningApplications.bringToFront(own);
    type(u"sig "_qs);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
    EXPECT_EQ(focus.readCount(), asked);
}

TEST_F(KeywordExpanderTest, TheAccessibilityServiceIsNeverWaitedFor)
{
    struct Case {
        const char *name;
        std::optional<FocusedElementAttributes> answer;
        // Typed after the word, before the answer.
        QString typedOn;
        bool replaced;
    };
    const std::vector<Case> cases{
        {"an ordinary field", FocusedElementAttributes{u"text"_qs, std::nullopt}, {}, true},
        {"a password field",
         FocusedElementAttributes{secureTextFieldRole.toString(), std::nullopt}, {}, false},
        {"no answer in time", std::nullopt, {}, false},
        {"a key typed on while the answer is on its way",
         FocusedElementAttributes{u"text"_qs, std::nullopt}, u"n"_qs, false},
    };
    // What was kept while the answer was on its way goes when it says the field is private.
    focus.holdAnswers();
    type(u"si"_qs);
    EXPECT_EQ(expander.typedLength(), 2);
    focus.setFocusedElement(FocusedElementAttributes{secureTextFieldRole.toString(), std::nullopt});
    focus.releaseAnswers();
    EXPECT_EQ(expander.typedLength(), 0);

    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        expander.focusChanged();
        focus.holdAnswers();
        type(u"si"_qs);
        EXPECT_EQ(expander.typedLength(), 2) << "kept while the answer is on its way";
        type(u"g "_qs + testCase.typedOn);
        EXPECT_TRUE(replacementsAfterTheWait().empty()) << "nothing before the answer";
        focus.setFocusedElement(testCase.answer);
        focus.releaseAnswers();
        EXPECT_EQ(replacementsAfterTheWait().size(), testCase.replaced ? 1u : 0u);
        focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, std::nullopt});
    }
}

} // namespace
} // namespace pellora
