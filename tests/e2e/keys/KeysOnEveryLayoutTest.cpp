// The picker's keys on keyboards that do not type what a US keyboard types: French (AZERTY,
// digits on the Shift level), German (QWERTZ) and Russian (no Latin letters at all). Keys are
// pressed by their place on the keyboard, as a user's fingers press them, through XTEST from
// this process; the layout is set on the test's X server and put back after each test.
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "e2e/support/EditorOfAnotherProcess.h"
#include "picker/PickerTexts.h"
#include "support/EventLoop.h"
#include "support/KeyboardLayouts.h"
#include "support/KeyboardState.h"
#include "support/Processes.h"

#include <gtest/gtest.h>
#include <optional>

namespace pellora {
namespace {

using e2e::openPickerWithShortcut;
using e2e::pickerHasTheKeyboard;
using e2e::waitForFocusedWindow;
using test::pressKeysAt;
using test::processEventsUntil;

class KeysOnEveryLayoutTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(editor.start()) << editor.transcript();
        for (const QString &text : copiedTexts()) {
            ASSERT_TRUE(copies.copy(text.toUtf8()));
            ASSERT_TRUE(
                app.waitForClip([&](const StoredClip &clip) { return app.holdsText(clip, text); }));
        }
        layout.emplace(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(layout->isSwitched()) << "setxkbmap " << GetParam();
    }

    void TearDown() override
    {
        layout.reset();
        test::releaseKeysOfAnInterruptedPaste();
    }

    // Copied in this order: the picker shows them newest first.
    virtual QStringList copiedTexts() const
    {
        // charlie, bravo, alpha.
        return {u"alpha"_qs, u"bravo"_qs, u"charlie"_qs};
    }

    e2e::AppUnderTest app;
    e2e::CopiesFromOtherProcesses copies;
    e2e::EditorOfAnotherProcess editor{app.environment()};
    std::optional<test::KeyboardLayoutSwitch> layout;
};

TEST_P(KeysOnEveryLayoutTest, DigitsAltDigitsAndKeypadDigitsPasteTheItemOfTheirNumber)
{
    // A layout without Latin letters has no Ctrl+V that the editor reads (a user's own Ctrl+V
    // pastes nothing there either): there the item reaches the clipboard and no further.
    const bool editorPastes = qstrcmp(GetParam(), "ru") != 0;
    // Each expected item is the same whether or not a paste moves its item to the top.
    struct Step {
        const char *keys;
        const char *item;
        const char *editorText;
    };
    const Step steps[] = {
        {"AE02", "bravo", "bravo"},
        {"LALT AE03", "alpha", "bravoalpha"},
        {"KP2", "bravo", "bravoalphabravo"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_TRUE(openPickerWithShortcut());
        ASSERT_TRUE(pressKeysAt(QString::fromLatin1(step.keys)));
        const QString item = QString::fromLatin1(step.item);
        ASSERT_TRUE(processEventsUntil([&] { return e2e::clipboardText() == item; }, 10))
            << e2e::clipboardText().toStdString();
        if (editorPastes) {
            ASSERT_TRUE(editor.waitForText(QString::fromLatin1(step.editorText)))
                << editor.transcript();
        }
        ASSERT_TRUE(processEventsUntil([] { return !e2e::pickerIsShown(); }, 10));
        ASSERT_TRUE(processEventsUntil([] { return test::noKeyIsDown(); }, 10));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysOnEveryLayoutTest, ::testing::Values("fr", "de", "ru"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// Nine items, item n reading "item n": each digit key, alone and with Alt, pastes the item of
// the digit in its place on a US keyboard, whatever the layout types with it (on AZERTY the key
// of 4 types an apostrophe and the key of 6 a minus, the keysyms of other US keys).
class EveryDigitKeyTest : public KeysOnEveryLayoutTest {
protected:
    QStringList copiedTexts() const override
    {
        QStringList texts;
        for (int n = 9; n >= 1; --n)
            texts << u"item "_qs + QString::number(n);
        return texts;
    }
};

TEST_P(EveryDigitKeyTest, PastesTheItemOfItsNumberAloneAndWithAlt)
{
    for (const QString &modifier : {QString(), u"LALT "_qs}) {
        for (int n = 1; n <= 9; ++n) {
            const QString keys = modifier + u"AE0"_qs + QString::number(n);
            SCOPED_TRACE(keys.toStdString());
            ASSERT_TRUE(openPickerWithShortcut());
            ASSERT_TRUE(pressKeysAt(keys));
            const QString item = u"item "_qs + QString::number(n);
            ASSERT_TRUE(processEventsUntil([&] { return e2e::clipboardText() == item; }, 10))
                << e2e::clipboardText().toStdString();
            ASSERT_TRUE(processEventsUntil([] { return !e2e::pickerIsShown(); }, 10));
            ASSERT_TRUE(processEventsUntil([] { return test::noKeyIsDown(); }, 10));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryDigitKeyTest,
                         ::testing::Values("us", "fr", "be", "de", "ch", "ru"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

using LatinChordsWithoutLatinLettersTest = KeysOnEveryLayoutTest;

TEST_P(LatinChordsWithoutLatinLettersTest, CtrlCCtrlKAndCtrlPStillAct)
{
    ASSERT_TRUE(openPickerWithShortcut());
    // Down, then Ctrl+C: the second item is copied and the picker closes.
    ASSERT_TRUE(pressKeysAt(u"DOWN"_qs));
    ASSERT_TRUE(pressKeysAt(u"LCTL AB03"_qs));
    EXPECT_TRUE(processEventsUntil([] { return e2e::clipboardText() == u"bravo"_qs; }, 10))
        << e2e::clipboardText().toStdString();
    ASSERT_TRUE(processEventsUntil([] { return !e2e::pickerIsShown(); }, 10));

    // Ctrl+K opens the actions; the fourth below the first is Edit.
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(pressKeysAt(u"LCTL AC08"_qs));
    // Keys that every layout has, typed at a typist's pace.
    ASSERT_TRUE(
        test::xdotool({u"key"_qs, u"Down"_qs, u"Down"_qs, u"Down"_qs, u"Down"_qs, u"Return"_qs}));
    ASSERT_TRUE(waitForFocusedWindow(pickerTexts::editTitle));
    ASSERT_TRUE(pressKeysAt(u"ESC"_qs));
    ASSERT_TRUE(processEventsUntil([] { return pickerHasTheKeyboard(); }, 10));

    // Ctrl+P pins the selected item.
    ASSERT_TRUE(pressKeysAt(u"LCTL AD10"_qs));
    EXPECT_TRUE(app.waitForClip([](const StoredClip &clip) { return clip.pinned(); }));
    EXPECT_EQ(editor.text(), QString()) << "nothing was pasted";
}

INSTANTIATE_TEST_SUITE_P(Layouts, LatinChordsWithoutLatinLettersTest, ::testing::Values("ru"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace pellora
