// The keyboard of the real application, typed by another X client (xdotool) as a user types:
// the picker's sheets and its alert receive exactly what is typed, a chord made slowly with Ctrl
// held in another program's editor does there what it does without Pellora, and a held arrow
// moves on in a picker opened by holding Ctrl. Every wait ends on something observable: the
// window with the keyboard, the manifest on disk, the editor's report, the clipboard.
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "e2e/support/EditorOfAnotherProcess.h"
#include "picker/PickerTexts.h"
#include "support/EventLoop.h"
#include "support/KeyboardState.h"
#include "support/Processes.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace pellora {
namespace {

using e2e::openPickerWithShortcut;
using e2e::pickerHasTheKeyboard;
using e2e::pickerIsShown;
using e2e::waitForFocusedWindow;
using test::processEventsUntil;
using test::xdotool;

class KeyboardRoadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(editor.start()) << editor.transcript();
    }

    void TearDown() override { xdotool({u"keyup"_qs, u"ctrl"_qs, u"Down"_qs}); }

    ::testing::AssertionResult copyAndWaitUntilStored(const QString &text)
    {
        if (::testing::AssertionResult copied = copies.copy(text.toUtf8()); !copied)
            return copied;
        if (app.waitForClip([&](const StoredClip &clip) { return app.holdsText(clip, text); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" was not stored";
    }

    // Waits until the clip that holds `text` is stored as `accepts` wants it.
    ::testing::AssertionResult waitForStored(const QString &text,
                                             const std::function<bool(const StoredClip &)> &accepts)
    {
        if (app.waitForClip(
                [&](const StoredClip &clip) { return app.holdsText(clip, text) && accepts(clip); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "what was typed was not stored";
    }

    // Ctrl+K and the arrows to the selected item's action at `position`, then Return: the
    // sheet of that action opens with the keyboard.
    static ::testing::AssertionResult openSheet(int position, QStringView title)
    {
        QStringList keys{u"ctrl+k"_qs};
        for (int i = 0; i < position; ++i)
            keys << u"Down"_qs;
        keys << u"Return"_qs;
        if (::testing::AssertionResult pressed = xdotool(QStringList{u"key"_qs} + keys); !pressed)
            return pressed;
        return waitForFocusedWindow(title);
    }

    static ::testing::AssertionResult type(const QString &text)
    {
        return xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, text});
    }

    static ::testing::AssertionResult key(const QString &keys)
    {
        return xdotool(QStringList{u"key"_qs} + keys.split(u' '));
    }

    // One field after another: the keys that reach the field (and select what it holds), then
    // the text typed into it.
    struct Entry {
        QString keys;
        QString text;
    };
    static ::testing::AssertionResult fillIn(const std::vector<Entry> &entries)
    {
        for (const Entry &entry : entries) {
            if (::testing::AssertionResult reached = key(entry.keys); !reached)
                return reached;
            if (::testing::AssertionResult typed = type(entry.text); !typed)
                return typed;
        }
        return ::testing::AssertionSuccess();
    }

    // Holds Ctrl in the editor until the picker opens from the hold and has the keyboard.
    static ::testing::AssertionResult holdCtrlUntilThePickerOpens()
    {
        if (::testing::AssertionResult pressed = xdotool({u"keydown"_qs, u"ctrl"_qs}); !pressed)
            return pressed;
        if (processEventsUntil([] { return pickerHasTheKeyboard(); }, 10))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "holding Ctrl did not open the picker";
    }

    e2e::AppUnderTest app;
    e2e::CopiesFromOtherProcesses copies;
    e2e::EditorOfAnotherProcess editor{app.environment()};
};

// The actions of a text item, in the order of its action menu.
constexpr int editAction = 4;
constexpr int transformAction = 6;
constexpr int convertToSnippetAction = 7;

TEST_F(KeyboardRoadsTest, WhatIsTypedIntoTheEditAndSnippetSheetsIsStoredExactly)
{
    const QString text = u"a clip to describe"_qs;
    ASSERT_TRUE(copyAndWaitUntilStored(text));
    ASSERT_TRUE(openPickerWithShortcut());

    ASSERT_TRUE(openSheet(editAction, pickerTexts::editTitle));
    // The name, the note and the text pasted from now on; then past Cancel to Save.
    ASSERT_TRUE(fillIn({{u"ctrl+a"_qs, u"one 2 three"_qs},
                        {u"Tab"_qs, u"four 5 six"_qs},
                        {u"Tab ctrl+a"_qs, u"seven 8 nine"_qs}}));
    ASSERT_TRUE(key(u"Tab Tab space"_qs));
    EXPECT_TRUE(waitForStored(text, [](const StoredClip &clip) {
        return clip.title == u"one 2 three"_qs && clip.note() == u"four 5 six"_qs &&
               clip.editedText() == u"seven 8 nine"_qs;
    }));
    ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10))
        << "saving closed the sheet only";

    ASSERT_TRUE(openSheet(convertToSnippetAction, pickerTexts::createSnippet));
    // The title, the folder, the keyword and (past the expansion switch) the template; then
    // past Cancel to Save Snippet.
    ASSERT_TRUE(fillIn({{u"ctrl+a"_qs, u"sig 1 line"_qs},
                        {u"Tab"_qs, u"work 2 mail"_qs},
                        {u"Tab"_qs, u"zz3"_qs},
                        {u"Tab Tab ctrl+a"_qs, u"Best 4 you"_qs}}));
    ASSERT_TRUE(key(u"Tab Tab space"_qs));
    EXPECT_TRUE(waitForStored(text, [](const StoredClip &clip) {
        return clip.title == u"sig 1 line"_qs && clip.snippet() &&
               clip.snippet()->folder == u"work 2 mail"_qs &&
               clip.snippet()->keyword == u"zz3"_qs &&
               clip.snippet()->templateText == u"Best 4 you"_qs;
    }));
    EXPECT_EQ(editor.text(), QString()) << "nothing was pasted behind the picker";
}

TEST_F(KeyboardRoadsTest, KeysInTheTransformSheetStayThereAndEscapeClosesOnlyTheSheet)
{
    const QString text = u"   padded 42   "_qs;
    ASSERT_TRUE(copyAndWaitUntilStored(text));
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(openSheet(transformAction, pickerTexts::transformTitle));
    // Into the choice of transformation: none of these is the picker's.
    ASSERT_TRUE(key(u"1 Down Up"_qs));
    ASSERT_TRUE(waitForFocusedWindow(pickerTexts::transformTitle)) << "the sheet stays";
    ASSERT_TRUE(key(u"Escape"_qs));
    ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10))
        << "Escape closed the sheet and left the picker open";
    EXPECT_EQ(editor.text(), QString()) << "nothing was pasted";

    // Copy Result, reached with Tab, puts the trimmed text on the clipboard.
    ASSERT_TRUE(openSheet(transformAction, pickerTexts::transformTitle));
    ASSERT_TRUE(key(u"Tab Tab Tab Tab space"_qs));
    EXPECT_TRUE(processEventsUntil([] { return e2e::clipboardText() == u"padded 42"_qs; }, 10))
        << e2e::clipboardText().toStdString();
}

// The settings window lies behind the picker: the picker that shows has the keyboard, or it
// closes. Opened over it, and again, it has the keyboard; when a sheet of the picker
// closes, the keyboard goes back to the picker, not to the settings window.
TEST_F(KeyboardRoadsTest, WithTheSettingsWindowOpenThePickerThatShowsHasTheKeyboard)
{
    const QString text = u"a clip to rename"_qs;
    ASSERT_TRUE(copyAndWaitUntilStored(text));
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(key(u"ctrl+s"_qs));
    ASSERT_TRUE(waitForFocusedWindow(u"Pellora Settings"));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(openPickerWithShortcut());
        ASSERT_TRUE(key(u"Escape"_qs));
        ASSERT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10));
    }

    for (const QString &closing : {u"Tab Tab Tab Tab space"_qs, u"Escape"_qs}) {
        SCOPED_TRACE(closing.toStdString());
        ASSERT_TRUE(openPickerWithShortcut());
        ASSERT_TRUE(openSheet(editAction, pickerTexts::editTitle));
        ASSERT_TRUE(fillIn({{u"ctrl+a"_qs, u"renamed"_qs}}));
        ASSERT_TRUE(key(closing));
        ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10))
            << "the picker shows and \"" << e2e::nameOfTheFocusedWindow().toStdString()
            << "\" has the keyboard";
        // Escape is the picker's again: it closes the picker.
        ASSERT_TRUE(key(u"Escape"_qs));
        ASSERT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10));
    }
    EXPECT_TRUE(waitForStored(text, [](const StoredClip &clip) {
        return clip.title == u"renamed"_qs;
    })) << "Save saved, Escape left it";
}

TEST_F(KeyboardRoadsTest, ReturnAndEscapeOnTheDeletePinnedAlertCancel)
{
    const QString text = u"a pinned keeper"_qs;
    ASSERT_TRUE(copyAndWaitUntilStored(text));
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(key(u"ctrl+p"_qs));
    ASSERT_TRUE(waitForStored(text, [](const StoredClip &clip) { return clip.pinned(); }));

    for (const QString &answer : {u"Return"_qs, u"Escape"_qs}) {
        SCOPED_TRACE(answer.toStdString());
        ASSERT_TRUE(key(u"ctrl+BackSpace"_qs));
        ASSERT_TRUE(waitForFocusedWindow(pickerTexts::deletePinnedTitle));
        ASSERT_TRUE(key(answer));
        ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10))
            << "the alert closed, the picker stays";
        EXPECT_EQ(editor.text(), QString()) << "nothing was pasted";
        const std::optional<StoredManifest> manifest = app.manifestOnDisk();
        ASSERT_TRUE(manifest);
        EXPECT_TRUE(std::any_of(manifest->clips.cbegin(), manifest->clips.cend(),
                                [&](const StoredClip &clip) { return app.holdsText(clip, text); }))
            << "nothing was deleted";
    }
}

TEST_F(KeyboardRoadsTest, SlowCtrlChordsInAnotherProgramDoWhatTheyDoWithoutPellora)
{
    ASSERT_TRUE(copyAndWaitUntilStored(u"the history's newest item"_qs));
    ASSERT_TRUE(editor.bringToFront());
    ASSERT_TRUE(type(u"typed by hand"_qs));
    ASSERT_TRUE(editor.waitForText(u"typed by hand"_qs)) << editor.transcript();
    ASSERT_TRUE(key(u"ctrl+a"_qs));

    struct Chord {
        const char *key;
        QString editorAfter;
    };
    const Chord chords[] = {
        {"c", u"typed by hand"_qs}, {"x", QString()}, {"v", u"typed by hand"_qs}};
    for (const Chord &chord : chords) {
        SCOPED_TRACE(chord.key);
        ASSERT_TRUE(holdCtrlUntilThePickerOpens());
        ASSERT_TRUE(key(QString::fromLatin1(chord.key)));
        ASSERT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10));
        ASSERT_TRUE(processEventsUntil(e2e::EditorOfAnotherProcess::hasTheKeyboard, 10));
        ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
        EXPECT_TRUE(editor.waitForText(chord.editorAfter)) << editor.transcript();
        EXPECT_TRUE(
            processEventsUntil([] { return e2e::clipboardText() == u"typed by hand"_qs; }, 10))
            << "the editor's own text is on the clipboard, not Pellora's item: "
            << e2e::clipboardText().toStdString();
        ASSERT_TRUE(processEventsUntil([] { return test::noKeyIsDown(); }, 10));
    }
}

TEST_F(KeyboardRoadsTest, AHeldArrowRepeatsInAPickerOpenedByHoldingCtrl)
{
    for (const QString &text :
         {u"item e"_qs, u"item d"_qs, u"item c"_qs, u"item b"_qs, u"item a"_qs})
        ASSERT_TRUE(copyAndWaitUntilStored(text));
    ASSERT_TRUE(editor.bringToFront());
    // The list shows "item a" first and "item e" last: five rows.
    ASSERT_TRUE(holdCtrlUntilThePickerOpens());
    ASSERT_TRUE(xdotool({u"keydown"_qs, u"Down"_qs}));
    // Held as a user holds it, for a second and a half: well past the desktop's repeat delay.
    QElapsedTimer held;
    held.start();
    processEventsUntil([&] { return held.elapsed() >= 1500; }, 5);
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"Down"_qs}));
    ASSERT_TRUE(key(u"Return"_qs)); // with Ctrl still held
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
    EXPECT_TRUE(editor.waitForText(u"item e"_qs))
        << "the arrow moved on to the last row while held: " << editor.transcript();
}

} // namespace
} // namespace pellora
