// Pastes and typed keywords of the real application land where the user meant them, or
// nowhere: a transformed result goes to the window the picker was opened over, a keyword's
// replacement only to the window it was typed in and never over letters typed after it, a
// window on another workspace is reached, and a terminal gets the keys it pastes with (xterm
// and urxvt Shift+Insert, from the primary selection), or only a copy and a word about it at
// once.
#include "e2e/support/AccessibleApplication.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "e2e/support/EditorOfAnotherProcess.h"
#include "e2e/support/KeyboardProbe.h"
#include "services/PasterMessages.h"
#include "support/EventLoop.h"
#include "support/KeyboardLayouts.h"
#include "support/KeyboardState.h"
#include "support/Processes.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pellora {
namespace {

using e2e::EditorOfAnotherProcess;
using e2e::keyboardIsFreeWithinASecond;
using e2e::openPickerWithShortcut;
using test::processEventsUntil;
using test::xdotool;

class PastingWhereTheUserIsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.isValid()); }

    ::testing::AssertionResult copyAndWaitUntilStored(const QString &text)
    {
        if (::testing::AssertionResult copied = copies.copy(text.toUtf8()); !copied)
            return copied;
        if (app.waitForClip([&](const StoredClip &clip) { return app.holdsText(clip, text); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" was not stored";
    }

    // The app with typed keywords on and one snippet, `address`, under the keyword ";addr".
    ::testing::AssertionResult startWithAddressSnippet()
    {
        if (!app.setSetting(u"features.snippetExpansionEnabled"_qs, DefaultsValue::boolean(true)))
            return ::testing::AssertionFailure() << "the setting was not written";
        if (!app.start())
            return ::testing::AssertionFailure() << "the app did not come up";
        if (!app.runIntent({u"create"_qs, address, u"--snippet"_qs, u"--keyword"_qs, u";addr"_qs}))
            return ::testing::AssertionFailure() << "the snippet was not made";
        return ::testing::AssertionSuccess();
    }

    // Types `typed` at the pace given and waits until the editor holds `typed` or `expanded`.
    ::testing::AssertionResult typeAndWaitForEither(EditorOfAnotherProcess &editor,
                                                    int millisecondsPerKey, const QString &typed,
                                                    const QString &expanded)
    {
        if (::testing::AssertionResult typing =
                xdotool({u"type"_qs, u"--delay"_qs, QString::number(millisecondsPerKey), typed});
            !typing)
            return typing;
        if (processEventsUntil([&] { return editor.text() == expanded || editor.text() == typed; },
                               15))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << editor.transcript();
    }

    const QString address = u"Parcel 42 Wallaby Way, Sydney NSW 2000"_qs;

    // The stored item's identifier, as `pellora --intent search` lists it.
    std::optional<QUuid> idOfItemHolding(const QString &text)
    {
        QString listed;
        if (!app.runIntent({u"search"_qs, text}, &listed))
            return std::nullopt;
        const QUuid id(listed.section(u'\t', 0, 0).trimmed());
        return id.isNull() ? std::nullopt : std::optional(id);
    }

    ::testing::AssertionResult startWithSnippets()
    {
        if (!app.setSetting(u"features.snippetExpansionEnabled"_qs, DefaultsValue::boolean(true)))
            return ::testing::AssertionFailure() << "the setting was not written";
        if (!app.start())
            return ::testing::AssertionFailure() << "the app did not come up";
        for (const auto &[keyword, text] : {std::pair(u"zsig"_qs, u"Kind regards"_qs),
                                            std::pair(u"zclip"_qs, u"[{{clipboard}}]"_qs)}) {
            if (::testing::AssertionResult made =
                    app.runIntent({u"create"_qs, text, u"--snippet"_qs, u"--keyword"_qs, keyword});
                !made)
                return made;
        }
        return ::testing::AssertionSuccess();
    }

    e2e::AppUnderTest app;
    e2e::CopiesFromOtherProcesses copies;
};

TEST_F(PastingWhereTheUserIsTest, PasteResultOfTheTransformSheetGoesToTheWindowBehindThePicker)
{
    app.showWidgetsOnTheAccessibilityBus();
    ASSERT_TRUE(app.start());
    EditorOfAnotherProcess editor(app.environment());
    ASSERT_TRUE(editor.start()) << editor.transcript();
    ASSERT_TRUE(copyAndWaitUntilStored(u"   padded words   "_qs));

    ASSERT_TRUE(openPickerWithShortcut());
    // The actions of a text item: Paste, Paste as Plain Text, Copy Without Pasting, Preview,
    // Edit Details, Add to Paste Queue, Transform Text…
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+k"_qs, u"Down"_qs, u"Down"_qs, u"Down"_qs, u"Down"_qs,
                         u"Down"_qs, u"Down"_qs, u"Return"_qs}));
    e2e::AccessibleApplication widgets(app.processId());
    const std::optional<AccessibleRef> pasteResult =
        widgets.waitFor(u"push button"_qs, u"Paste Result"_qs);
    ASSERT_TRUE(pasteResult) << widgets.describeShowingElements();
    ASSERT_TRUE(widgets.press(*pasteResult));

    EXPECT_TRUE(editor.waitForText(u"padded words"_qs)) << editor.transcript();
    EXPECT_TRUE(processEventsUntil([] { return !e2e::pickerIsShown(); }, 10));
}

TEST_F(PastingWhereTheUserIsTest, AKeywordIsReplacedOnlyInTheWindowItWasTypedIn)
{
    ASSERT_TRUE(startWithSnippets());
    // No capture reads the held copy below: only the keyword's snippet asks for it.
    ASSERT_TRUE(app.runIntent({u"pause"_qs, u"indefinitely"_qs}));
    EditorOfAnotherProcess second(app.environment(), {.title = u"Second editor"_qs});
    ASSERT_TRUE(second.start()) << second.transcript();
    EditorOfAnotherProcess first(app.environment());
    ASSERT_TRUE(first.start()) << first.transcript();
    ASSERT_TRUE(copies.copyHeldUntilAnswered("held text"));

    ASSERT_TRUE(xdotool({u"type"_qs, u"zclip "_qs}));
    ASSERT_TRUE(copies.waitUntilLatestOwnerReports("asked"))
        << "the snippet asks for the clipboard";
    // The user goes on in another window before the clipboard's owner answers.
    ASSERT_TRUE(second.bringToFront());
    ASSERT_TRUE(xdotool({u"type"_qs, u"keep "_qs}));
    ASSERT_TRUE(second.waitForText(u"keep "_qs)) << second.transcript();
    ASSERT_TRUE(copies.answerHeldRequests());

    // A keyword typed there afterwards is replaced there, and nothing else happened to it.
    ASSERT_TRUE(xdotool({u"type"_qs, u"zsig "_qs}));
    EXPECT_TRUE(second.waitForText(u"keep Kind regards"_qs)) << second.transcript();
    // Had the owner's time run out before the focus left, the word was replaced where it was
    // typed; either way nothing but the word changed there.
    EXPECT_TRUE(first.text() == u"zclip "_qs || first.text() == u"[]"_qs) << first.transcript();
}

TEST_F(PastingWhereTheUserIsTest, AKeywordTypedOnAtAnyPaceGivesTheSnippetAndTheLettersOrNoChange)
{
    ASSERT_TRUE(startWithAddressSnippet());
    const QString typed = u"E ;addr next"_qs;
    // The keyword and the space that ended it give way to the snippet; the letters typed on
    // after it stay, after it.
    const QString expanded = u"E "_qs + address + u"next"_qs;
    for (const int millisecondsPerKey : {40, 100, 200, 300}) {
        SCOPED_TRACE(millisecondsPerKey);
        ASSERT_TRUE(copyAndWaitUntilStored(u"copied before"_qs));
        EditorOfAnotherProcess editor(app.environment());
        ASSERT_TRUE(editor.start()) << editor.transcript();

        ASSERT_TRUE(typeAndWaitForEither(editor, millisecondsPerKey, typed, expanded));
        // Replaced: the clipboard holds the snippet. Nothing replaced: it keeps its copy.
        EXPECT_EQ(e2e::clipboardText(), editor.text() == typed ? u"copied before"_qs : address);
    }
}

TEST_F(PastingWhereTheUserIsTest, LettersTypedOnDuringAReplacementFollowTheSnippetInTheirOrder)
{
    ASSERT_TRUE(startWithAddressSnippet());
    // The editor asks for the clipboard a while after Ctrl+V and takes the keys typed
    // meanwhile, as GTK 3 editors do. The letters typed on come after the snippet all the same,
    // the capital with its Shift, and the snippet's own strokes without that Shift (which would
    // turn its Ctrl+V into a chord that pastes nothing). Only where a key reached the editor
    // before the replacement began does the text stay exactly as typed.
    const QString typed = u"E ;addr Next"_qs;
    const QString expanded = u"E "_qs + address + u"Next"_qs;
    for (const int millisecondsPerKey : {40, 80}) {
        SCOPED_TRACE(millisecondsPerKey);
        EditorOfAnotherProcess editor(app.environment(), {.pasteDelayMilliseconds = 300});
        ASSERT_TRUE(editor.start()) << editor.transcript();

        ASSERT_TRUE(typeAndWaitForEither(editor, millisecondsPerKey, typed, expanded));
        processEventsUntil([] { return false; }, 0.5);
        EXPECT_TRUE(editor.text() == expanded || editor.text() == typed) << editor.transcript();
        if (editor.text() == expanded) {
            EXPECT_EQ(e2e::clipboardText(), address) << "the clipboard keeps the snippet";
        }
    }
}

TEST_F(PastingWhereTheUserIsTest, AKeyTypedRightAfterChoosingInThePickerFollowsThePaste)
{
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(copyAndWaitUntilStored(u"chosen item"_qs));
    // An editor that asks for the clipboard at once, and one that asks a while after Ctrl+V and
    // takes the keys typed meanwhile first, as GTK 3 editors do.
    for (const int pasteDelay : {0, 300}) {
        for (const int milliseconds : {20, 150, 400}) {
            SCOPED_TRACE(testing::Message() << "paste taken after " << pasteDelay << " ms, key "
                                            << milliseconds << " ms after Return");
            EditorOfAnotherProcess editor(app.environment(),
                                          {.pasteDelayMilliseconds = pasteDelay});
            ASSERT_TRUE(editor.start()) << editor.transcript();
            ASSERT_TRUE(openPickerWithShortcut());
            ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs, u"sleep"_qs,
                                 QString::number(milliseconds / 1000.0), u"key"_qs, u"x"_qs}));
            EXPECT_TRUE(editor.waitForText(u"chosen itemx"_qs)) << editor.transcript();
        }
    }
}

// Whether the server counts a key that types the keysym down.
bool isKeyDown(KeySym keysym)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    bool down = false;
    for (int keycode = 8; keycode < 256 && !down; ++keycode) {
        down = (keys[keycode / 8] & (1 << (keycode % 8))) &&
               XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0) == keysym;
    }
    XCloseDisplay(display);
    return down;
}

// On a German layout @ is AltGr+Q, and the space after a keyword that ends with it often comes
// while AltGr is still held. The snippet is pasted all the same (Ctrl+AltGr+V pastes nothing),
// the server counts AltGr down afterwards, as the finger still holds it, and the finger's
// release lets go of it.
TEST_F(PastingWhereTheUserIsTest, AKeywordEndedWithAltGrStillHeldIsReplaced)
{
    const test::KeyboardLayoutSwitch german{u"de"_qs};
    ASSERT_TRUE(german.isSwitched());
    ASSERT_TRUE(
        app.setSetting(u"features.snippetExpansionEnabled"_qs, DefaultsValue::boolean(true)));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.runIntent(
        {u"create"_qs, u"Kind regards"_qs, u"--snippet"_qs, u"--keyword"_qs, u"xsig@"_qs}));
    EditorOfAnotherProcess editor(app.environment());
    ASSERT_TRUE(editor.start()) << editor.transcript();

    const auto letGo = qScopeGuard([] { xdotool({u"keyup"_qs, u"ISO_Level3_Shift"_qs}); });
    ASSERT_TRUE(xdotool({u"type"_qs, u"xsig"_qs}));
    ASSERT_TRUE(xdotool({u"keydown"_qs, u"ISO_Level3_Shift"_qs, u"key"_qs, u"q"_qs, u"space"_qs}));
    EXPECT_TRUE(editor.waitForText(u"Kind regards"_qs)) << editor.transcript();
    EXPECT_TRUE(keyboardIsFreeWithinASecond());
    EXPECT_TRUE(isKeyDown(XK_ISO_Level3_Shift)) << "the finger still holds it";
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"ISO_Level3_Shift"_qs, u"type"_qs, u"."_qs}));
    EXPECT_TRUE(editor.waitForText(u"Kind regards."_qs)) << editor.transcript();
    EXPECT_TRUE(processEventsUntil([] { return test::noKeyIsDown(); }, 10));
}

// However the server's events come, no replacement leaves the keyboard held: another program
// may grab it within a second of each. PELLORA_REPLACEMENT_TRIES sets how many are made (a long
// run by hand, beside a load).
TEST_F(PastingWhereTheUserIsTest, EveryReplacementLetsTheKeyboardGoWithinASecond)
{
    ASSERT_TRUE(startWithSnippets());
    EditorOfAnotherProcess editor(app.environment());
    ASSERT_TRUE(editor.start()) << editor.transcript();
    const int asked = qEnvironmentVariableIntValue("PELLORA_REPLACEMENT_TRIES");
    const int tries = asked > 0 ? asked : 20;
    for (int i = 0; i < tries; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(xdotool({u"type"_qs, u"zsig "_qs}));
        ASSERT_TRUE(editor.waitForText(u"Kind regards"_qs)) << editor.transcript();
        ASSERT_TRUE(keyboardIsFreeWithinASecond());
        ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
        ASSERT_TRUE(editor.waitForText({})) << editor.transcript();
    }
}

TEST_F(PastingWhereTheUserIsTest, KeywordsNeverReadASecretCopyNorOneTheirSnippetDoesNotShow)
{
    ASSERT_TRUE(startWithSnippets());
    // No capture asks for the copies below: only the keywords' snippets could.
    ASSERT_TRUE(app.runIntent({u"pause"_qs, u"indefinitely"_qs}));
    EditorOfAnotherProcess editor(app.environment());
    ASSERT_TRUE(editor.start()) << editor.transcript();
    const auto ownerWasAsked = [&] {
        return copies.latestOwnerReports().contains(u"asked UTF8_STRING"_qs);
    };

    ASSERT_TRUE(copies.copyAsPasswordManager("hunter2-is-secret"));
    ASSERT_TRUE(xdotool({u"type"_qs, u"zclip "_qs}));
    ASSERT_TRUE(editor.waitForText(u"[]"_qs)) << editor.transcript();
    EXPECT_FALSE(ownerWasAsked()) << "the password was never asked for";

    ASSERT_TRUE(copies.copyServing({{u"UTF8_STRING"_qs, "an ordinary copy"}}));
    ASSERT_TRUE(xdotool({u"type"_qs, u" zsig "_qs}));
    ASSERT_TRUE(editor.waitForText(u"[] Kind regards"_qs)) << editor.transcript();
    EXPECT_FALSE(ownerWasAsked()) << "a snippet without the clipboard reads none";
}

TEST_F(PastingWhereTheUserIsTest, XtermAndUrxvtGetThePasteThroughThePrimarySelection)
{
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(copyAndWaitUntilStored(u"make test"_qs));
    // Each terminal's shell reads the nine characters a paste brings, as typed. Both take
    // -T for the title and -e for the command.
    for (const QString &program : {u"xterm"_qs, u"urxvt"_qs}) {
        SCOPED_TRACE(program.toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString received = folder.filePath(u"received"_qs);
        QProcess terminal;
        terminal.setProcessEnvironment(app.environment());
        terminal.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString title = program + u" under test"_qs;
        terminal.start(program, {u"-T"_qs, title, u"-e"_qs, u"sh"_qs, u"-c"_qs,
                                 u"stty -icanon -echo; head -c 9 > \"$0\""_qs, received});
        const auto stopTerminal = qScopeGuard([&] { test::stopProcess(terminal); });
        ASSERT_TRUE(terminal.waitForStarted(10000));
        ASSERT_TRUE(processEventsUntil(
            [&] {
                return e2e::xdotoolOutput({u"getactivewindow"_qs, u"getwindowname"_qs}) == title;
            },
            20));

        ASSERT_TRUE(openPickerWithShortcut());
        ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
        const auto readReceived = [&] {
            QFile file(received);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        EXPECT_TRUE(processEventsUntil([&] { return readReceived() == u"make test"_qs; }, 15))
            << program.toStdString() << " received \"" << readReceived().toStdString() << "\"";
    }
}

TEST_F(PastingWhereTheUserIsTest, ATerminalWithNoKnownPasteKeyGetsACopyAndAWordAtOnce)
{
    app.showWidgetsOnTheAccessibilityBus();
    ASSERT_TRUE(app.start());
    EditorOfAnotherProcess terminal(
        app.environment(),
        {.title = u"aterm"_qs, .windowClass = u"aterm"_qs, .terminalKeys = u"none"_qs});
    ASSERT_TRUE(terminal.start()) << terminal.transcript();
    ASSERT_TRUE(copyAndWaitUntilStored(u"make test"_qs));

    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    // The tray icon says why nothing was typed, whole, as it happens.
    e2e::AccessibleApplication widgets(app.processId());
    EXPECT_TRUE(widgets.waitFor(u"label"_qs, PasterMessages::windowPastesWithNoChord()))
        << widgets.describeShowingElements();
    ASSERT_TRUE(processEventsUntil([&] { return terminal.isActive(); }, 10));
    EXPECT_EQ(terminal.text(), QString()) << "no stray Ctrl+V: " << terminal.transcript();
    EXPECT_EQ(e2e::clipboardText(), u"make test"_qs) << "the item is on the clipboard";

    // Once the message has gone, the picker opened later says nothing of it: the window in
    // front may be another by then.
    EXPECT_TRUE(widgets.waitUntilGone(u"label"_qs, PasterMessages::windowPastesWithNoChord(), 30));
    ASSERT_TRUE(openPickerWithShortcut());
    EXPECT_TRUE(widgets.waitFor(u"text"_qs, u"Search clipboard history"_qs))
        << widgets.describeShowingElements();
    EXPECT_FALSE(widgets.find(u"label"_qs, PasterMessages::windowPastesWithNoChord()))
        << widgets.describeShowingElements();
    ASSERT_TRUE(xdotool({u"key"_qs, u"Escape"_qs}));
}

TEST_F(PastingWhereTheUserIsTest, PasteIntentUsesTheTerminalsChord)
{
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(copyAndWaitUntilStored(u"ls -la"_qs));
    const std::optional<QUuid> id = idOfItemHolding(u"ls -la"_qs);
    ASSERT_TRUE(id);
    EditorOfAnotherProcess terminal(app.environment(), {.title = u"Terminal"_qs,
                                                        .windowClass = u"xfce4-terminal"_qs,
                                                        .terminalKeys = u"ctrl-shift-v"_qs});
    ASSERT_TRUE(terminal.start()) << terminal.transcript();

    ASSERT_TRUE(app.runIntent({u"paste"_qs, id->toString(QUuid::WithoutBraces)}));
    EXPECT_TRUE(terminal.waitForText(u"ls -la"_qs)) << terminal.transcript();
}

TEST_F(PastingWhereTheUserIsTest, AWindowOnAnotherWorkspaceIsReached)
{
    // Whatever happens, the session goes back to the first workspace, where the tray shows.
    const auto backToTheFirstWorkspace = qScopeGuard([] {
        (void)xdotool({u"set_desktop"_qs, u"0"_qs});
    });
    ASSERT_TRUE(app.start());
    EditorOfAnotherProcess editor(app.environment());
    ASSERT_TRUE(editor.start()) << editor.transcript();
    ASSERT_TRUE(copyAndWaitUntilStored(u"across workspaces"_qs));

    // The editor goes to the second workspace; the first stays shown, with nothing active.
    const QString window =
        e2e::xdotoolOutput({u"search"_qs, u"--name"_qs, u"^Pellora paste target$"_qs});
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(xdotool({u"set_desktop_for_window"_qs, window, u"1"_qs}));
    ASSERT_TRUE(xdotool({u"set_desktop"_qs, u"0"_qs}));
    ASSERT_TRUE(processEventsUntil([&] { return !editor.isActive(); }, 10));

    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    EXPECT_TRUE(editor.waitForText(u"across workspaces"_qs)) << editor.transcript();
    EXPECT_EQ(e2e::xdotoolOutput({u"get_desktop"_qs}), u"1"_qs);
}

} // namespace
} // namespace pellora
