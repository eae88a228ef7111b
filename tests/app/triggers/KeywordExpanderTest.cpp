// Typed-keyword expansion over recorded key presses: what is kept, when a word expands and
// what the paster is asked to type.
#include "app/triggers/KeywordExpander.h"

#include "platform/focus/FocusedElement.h"
#include "platform/keymonitor/KeyMonitor.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"
#include "viewmodel/ViewModelFixture.h"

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

    // The replacements posted once the expansion's short wait is over.
    std::vector<Replacement> replacementsAfterTheWait()
    {
        clock.advance(KeywordExpander::replacementDelay);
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
    std::vector<std::optional<RunningApplication>> chordDestinations;
    AppleScriptRunner recordingPaster{[] { return true; }, [](const auto &, const auto &) {},
                                      [this](int deleteCount, int leftArrowCount,
                                             const AppleScriptRunner::ClipboardWrite &write,
                                             const AppleScriptRunner::Completion &done) {
                                          const Replacement asked{deleteCount, leftArrowCount};
                                          const bool wrote = write();
                                          if (wrote)
                                              replacements.push_back(asked);
                                          done(wrote);
                                      },
                                      [](const auto &write, const auto &done) { done(write()); }};
    InMemoryFocusedElementReader focus;
    KeywordExpander expander{
        model, KeywordExpander::Services{
                   clock, clock, runningApplications, focus, pasteboard, recordingPaster,
                   &analytics, [this](const std::optional<RunningApplication> &destination) {
                       chordDestinations.push_back(destination);
                   }}};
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
    ASSERT_EQ(replacementsAfterTheWait(), (std::vector<Replacement>{{5, 0}}));
    EXPECT_EQ(pasteboard.items()->first().string(PasteboardType::string), u"<before>"_qs);
    ASSERT_EQ(chordDestinations.size(), 1u);
    ASSERT_TRUE(chordDestinations[0]);
    EXPECT_EQ(chordDestinations[0]->bundleIdentifier, editor().bundleIdentifier);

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

TEST_F(KeywordExpanderTest, FocusChangesClicksAndOwnWindowsForgetTheWord)
{
    const std::vector<std::pair<const char *, std::function<void()>>> cases{
        {"another application in front",
         [&] { runningApplications.bringToFront(editor(u"org.gnome.Terminal"_qs)); }},
        {"a click",
         [&] {
             RawInputEvent click;
             click.kind = RawInputEvent::Kind::buttonPress;
             click.button = 1;
             expander.handleInputEvent(click);
         }},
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

TEST_F(KeywordExpanderTest, OwnWindowsNeverExpand)
{
    type(u"sig "_qs, true);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
    RunningApplication own = runningApplications.currentApplication();
    runningApplications.bringToFront(own);
    type(u"sig "_qs);
    EXPECT_TRUE(replacementsAfterTheWait().empty());
}

} // namespace
} // namespace pellora
