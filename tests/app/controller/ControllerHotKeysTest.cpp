// The controller's hot keys on the in-memory hot-key center and the manual clock: the two
// global ones for the life of the process and their swap, the picker's keys only while the
// picker is open (and which of them, by state), what each key does, and the repeat of a held
// arrow.
#include "ControllerFixture.h"

#include "app/HotKeyMessages.h"
#include "app/PickerPopover.h"
#include "app/ShellHotKeys.h"
#include "platform/keyboard/KeyEvents.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pellora {
namespace {

constexpr quint32 superV = HotKeyModifier::control; // Super+V, the default shortcut
constexpr quint32 returnKey = VirtualKeyCode::returnKey;
constexpr quint32 escapeKey = 53;
constexpr quint32 digit2 = 19;
constexpr quint32 keypad2 = 84;

class ControllerHotKeysTest : public test::ControllerTest {
protected:
    void SetUp() override
    {
        showThreeClips();
        viewModel->setIsHoldToOpenEnabled(false);
    }

    // A paste records its use in the store, which holds none of these: each case starts
    // with them shown again.
    void showThreeClips()
    {
        QList<ClipboardItem> clips;
        for (const QString &text : {u"one"_qs, u"two"_qs, u"three"_qs})
            clips.append(textItem(text));
        viewModel->setClips(clips);
        viewModel->refreshVisibleClips();
    }

    // The user presses the combination; the controller acts in the next turn.
    bool press(quint32 keyCode, quint32 modifiers = 0)
    {
        const bool taken = hotKeys.press(keyCode, modifiers);
        clock.runDueTasks();
        return taken;
    }

    void pressShortcutFromAnotherApplication()
    {
        press(9, superV);
        applications.bringToFront(applications.currentApplication());
    }

    // Lets a paste run to its end and returns the text it left on the clipboard.
    QString pastedText()
    {
        clock.advance(0.7);
        return pastesPosted > 0 ? clipboardText() : QString();
    }

    void setPasteAllowed(bool allowed)
    {
        pasteAllowed = allowed;
        viewModel->setPermissionSnapshot({allowed, allowed, false});
    }
};

TEST_F(ControllerHotKeysTest, TheGlobalKeysStayAndThePickerKeysExistOnlyWhileItIsOpen)
{
    EXPECT_TRUE(hotKeys.isRegistered(9, superV));
    EXPECT_TRUE(hotKeys.isRegistered(ShellHotKeys::pasteNextKeyCode,
                                     ShellHotKeys::pasteNextModifiers));
    EXPECT_EQ(hotKeys.registrations().size(), 2u) << "no digit, Return or arrow while closed";
    EXPECT_EQ(controller->popover(), nullptr) << "the picker is built on first use";

    pressShortcutFromAnotherApplication();
    ASSERT_TRUE(controller->isMenuPresented());
    EXPECT_NE(controller->popover(), nullptr);
    EXPECT_EQ(controller->pickerInteractionHotKeyCount(), 38u);
    EXPECT_TRUE(hotKeys.isRegistered(returnKey, 0));

    press(9, superV); // the shortcut again closes and returns to the editor
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_EQ(hotKeys.registrations().size(), 2u);
    EXPECT_EQ(applications.frontmostApplication(), editor);
}

TEST_F(ControllerHotKeysTest, ThePickerKeysFollowTheStateAtOnceWhileItIsOpen)
{
    struct Case {
        const char *name;
        bool accessibilityMode;
        bool pasteAllowed;
        bool copyOnly;
        bool holdToOpen;
        std::size_t keys;
    };
    const Case cases[] = {
        {"normal", false, true, false, false, 38},
        {"hold to open adds the navigation keys with the hold key", false, true, false, true, 43},
        {"restricted: Escape only", false, false, false, false, 1},
        {"restricted with hold", false, false, false, true, 2},
        {"copy-only chosen", false, false, true, false, 38},
        {"accessibility mode: the picker handles its keys", true, true, false, false, 0},
    };
    pressShortcutFromAnotherApplication();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewModel->setIsHoldToOpenEnabled(c.holdToOpen);
        viewModel->setAccessibilityModeEnabled(c.accessibilityMode);
        viewModel->setAllowsPickerCopyOnlyMode(c.copyOnly);
        setPasteAllowed(c.pasteAllowed);
        EXPECT_EQ(controller->pickerInteractionHotKeyCount(), c.keys);
    }
}

TEST_F(ControllerHotKeysTest, GlobalKeysHeldByAnotherApplicationGiveTheirMessages)
{
    InMemoryHotKeyCenter busy;
    busy.holdElsewhere(9, superV);
    busy.holdElsewhere(ShellHotKeys::pasteNextKeyCode, ShellHotKeys::pasteNextModifiers);
    controller.reset();
    controller = std::make_unique<ClipboardMenuController>(
        *viewModel, *paster, servicesWith(clock, clock, &busy, &keyboard), true, true);
    EXPECT_EQ(viewModel->globalShortcutError(),
              u"Super+V could not be registered (error 10). It may be reserved by Linux or "
              "another app. Try Alt+Super+V, Ctrl+Super+V, or another shortcut."_qs);
    EXPECT_EQ(viewModel->queueShortcutError(), pasteNextRegistrationMessage(10));
    // The tray icon still opens the picker, and its keys work.
    openPicker();
    EXPECT_TRUE(controller->isMenuPresented());
    EXPECT_EQ(controller->pickerInteractionHotKeyCount(), 38u);
    controller.reset(); // before the center it registered with
}

TEST_F(ControllerHotKeysTest, ARequestedShortcutIsSwappedInOrRolledBack)
{
    const GlobalShortcut altV{9, HotKeyModifier::option, u"V"_qs};
    viewModel->requestGlobalShortcut(altV);
    EXPECT_TRUE(hotKeys.isRegistered(9, HotKeyModifier::option));
    EXPECT_FALSE(hotKeys.isRegistered(9, superV));
    EXPECT_EQ(viewModel->globalShortcut(), altV);
    EXPECT_FALSE(viewModel->requestedGlobalShortcut().has_value());
    press(9, HotKeyModifier::option);
    EXPECT_TRUE(controller->isMenuPresented()) << "id 2 opens the picker as id 1 did";
    controller->closePicker(false);

    const GlobalShortcut held{40, HotKeyModifier::option, u"K"_qs};
    hotKeys.holdElsewhere(40, HotKeyModifier::option);
    viewModel->requestGlobalShortcut(held);
    EXPECT_EQ(viewModel->globalShortcut(), altV);
    EXPECT_TRUE(hotKeys.isRegistered(9, HotKeyModifier::option)) << "the old one stays";
    EXPECT_EQ(viewModel->globalShortcutError(), hotKeyRegistrationMessage(held.modifiers, u"K"_qs,
                                                                          10));

    const int attempts = hotKeys.registrationAttempts();
    viewModel->requestGlobalShortcut(altV);
    EXPECT_EQ(hotKeys.registrationAttempts(), attempts) << "the same shortcut is only saved";
    EXPECT_FALSE(viewModel->globalShortcutError().has_value());
}

TEST_F(ControllerHotKeysTest, DigitsPasteByNumberOrTypeIntoARunningSearch)
{
    struct Case {
        const char *name;
        QString search;
        quint32 keyCode;
        quint32 modifiers;
        QString pasted;       // empty: nothing pasted
        QString searchAfter;
    };
    const Case cases[] = {
        {"digit, no search", u""_qs, digit2, 0, u"two"_qs, u""_qs},
        {"digit while searching types", u"t"_qs, digit2, 0, u""_qs, u"t2"_qs},
        {"Alt+digit pastes from the filtered list", u"t"_qs, digit2, HotKeyModifier::option,
         u"three"_qs, u"t"_qs},
        {"keypad digit pastes whatever the search", u"t"_qs, keypad2, 0, u"three"_qs, u"t"_qs},
        {"past the end does nothing", u""_qs, 21 /* 4 */, 0, u""_qs, u""_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pastesPosted = 0;
        showThreeClips();
        applications.bringToFront(editor);
        pressShortcutFromAnotherApplication();
        viewModel->setSearchQuery(c.search);
        clock.advance(0.5); // the list follows the search
        press(c.keyCode, c.modifiers);
        const QString searchAfter = viewModel->searchQuery();
        EXPECT_EQ(pastedText(), c.pasted);
        if (c.pasted.isEmpty()) {
            EXPECT_TRUE(controller->isMenuPresented());
            EXPECT_EQ(searchAfter, c.searchAfter);
            controller->closePicker(false);
        }
        viewModel->setSearchQuery(QString());
    }
}

TEST_F(ControllerHotKeysTest, EscapeBacksOutOneLevelAtATimeUnlessADoubleTapOpenedThePicker)
{
    pressShortcutFromAnotherApplication();
    viewModel->setSearchQuery(u"t"_qs);
    viewModel->setIsActionMenuPresented(true);
    viewModel->setIsPreviewPresented(true);
    press(escapeKey);
    EXPECT_FALSE(viewModel->isPreviewPresented());
    EXPECT_TRUE(viewModel->isActionMenuPresented());
    press(escapeKey);
    EXPECT_FALSE(viewModel->isActionMenuPresented());
    EXPECT_EQ(viewModel->searchQuery(), u"t"_qs);
    press(escapeKey);
    EXPECT_TRUE(viewModel->searchQuery().isEmpty());
    EXPECT_TRUE(controller->isMenuPresented());
    press(escapeKey);
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_EQ(applications.frontmostApplication(), editor);

    controller->openPicker(PickerOrigin::commandDoubleTap);
    viewModel->setIsPreviewPresented(true);
    press(escapeKey);
    EXPECT_FALSE(controller->isMenuPresented());
}

TEST_F(ControllerHotKeysTest, WithoutPastePermissionOnlyEscapeActs)
{
    setPasteAllowed(false);
    pressShortcutFromAnotherApplication();
    EXPECT_FALSE(press(digit2)) << "not even registered";
    // A press that reaches the dispatch anyway (a key registered a moment before) is ignored.
    controller->handleHotKey(PickerHotKeyId::commit);
    clock.advance(0.7);
    EXPECT_EQ(pastesPosted, 0);
    EXPECT_TRUE(controller->isMenuPresented());
    press(escapeKey);
    EXPECT_FALSE(controller->isMenuPresented());
}

TEST_F(ControllerHotKeysTest, ReturnSpaceAndTheActionKeysDoWhatTheySay)
{
    pressShortcutFromAnotherApplication();
    press(VirtualKeyCode::space);
    EXPECT_TRUE(viewModel->isPreviewPresented());
    press(VirtualKeyCode::space);
    viewModel->setSearchQuery(u"t"_qs);
    press(VirtualKeyCode::space);
    EXPECT_EQ(viewModel->searchQuery(), u"t "_qs) << "a space in the search";
    viewModel->setSearchQuery(QString());

    press(40, HotKeyModifier::command); // Ctrl+K opens the action menu
    EXPECT_TRUE(viewModel->isActionMenuPresented());
    press(35, HotKeyModifier::command); // Ctrl+P pins, closing the menu
    EXPECT_FALSE(viewModel->isActionMenuPresented());
    showThreeClips(); // the in-memory store holds none of them

    press(VirtualKeyCode::downArrow);
    ASSERT_TRUE(viewModel->selectedClip());
    const QString selected = viewModel->selectedClip()->title();
    press(returnKey);
    EXPECT_EQ(pastedText(), selected);
    EXPECT_EQ(pastesPosted, 1);

    showThreeClips();
    pressShortcutFromAnotherApplication();
    press(8, HotKeyModifier::command); // Ctrl+C copies and closes
    EXPECT_FALSE(controller->isMenuPresented());
    clock.advance(0.7);
    EXPECT_EQ(pastesPosted, 1) << "a copy, not a paste";
}

TEST_F(ControllerHotKeysTest, PasteNextWorksWithThePickerClosed)
{
    viewModel->enqueueClip(viewModel->clips()[2]);
    press(ShellHotKeys::pasteNextKeyCode, ShellHotKeys::pasteNextModifiers);
    EXPECT_EQ(pastedText(), u"three"_qs);
    EXPECT_EQ(pastesPosted, 1);
    EXPECT_FALSE(controller->isMenuPresented());
}

TEST_F(ControllerHotKeysTest, AHeldArrowRepeatsAfterTheDelayUntilLetGoOrClosed)
{
    pressShortcutFromAnotherApplication();
    keyboard.setKeyDown(VirtualKeyCode::downArrow, true);
    press(VirtualKeyCode::downArrow);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1);
    clock.advance(0.49);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1) << "nothing before the repeat delay";
    clock.advance(0.01);
    EXPECT_EQ(viewModel->selectedClipIndex(), 2);
    keyboard.setKeyDown(VirtualKeyCode::downArrow, false);
    clock.advance(0.2);
    EXPECT_EQ(viewModel->selectedClipIndex(), 2);

    keyboard.setKeyDown(VirtualKeyCode::upArrow, true);
    press(VirtualKeyCode::upArrow);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1);
    controller->closePicker(true);
    clock.advance(1);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1) << "closing stops the repeat";

    // A hold-opened picker stops repeating once its trigger key is let go.
    controller->setTriggerModifierHeld(true);
    controller->openPicker(PickerOrigin::hold);
    ASSERT_TRUE(controller->openedFromHold());
    const int start = viewModel->selectedClipIndex();
    keyboard.setKeyDown(VirtualKeyCode::downArrow, true);
    press(VirtualKeyCode::downArrow);
    controller->setTriggerModifierHeld(false);
    clock.advance(1);
    EXPECT_EQ(viewModel->selectedClipIndex(), start + 1);
}

TEST_F(ControllerHotKeysTest, EveryHotKeyIsAnnouncedBeforeItActs)
{
    QSignalSpy pressed(controller.get(), &ClipboardMenuController::hotKeyPressed);
    pressShortcutFromAnotherApplication();
    press(escapeKey);
    ASSERT_EQ(pressed.size(), 2);
    EXPECT_EQ(pressed[0][0].toUInt(), ShellHotKeys::openPickerId);
    EXPECT_EQ(pressed[1][0].toUInt(), PickerHotKeyId::escape);
}

TEST_F(ControllerHotKeysTest, TheInterfaceTestPickerWindowTakesThePickerKeysWithoutADestination)
{
    controller->setSettingsWindowFactory(nullptr);
    controller->openUITestSettingsWindow();
    EXPECT_EQ(controller->uiTestSettingsWindow(), nullptr) << "no settings window provided";
    controller->setSettingsWindowFactory([] { return new QWidget; });
    controller->openUITestSettingsWindow();
    ASSERT_NE(controller->uiTestSettingsWindow(), nullptr);
    EXPECT_EQ(controller->uiTestSettingsWindow()->windowTitle(), u"Pellora Settings"_qs);
    EXPECT_EQ(controller->uiTestSettingsWindow()->size(), QSize(720, 460));

    viewModel->beginPickerSession(true);
    controller->openUITestPickerWindow();
    EXPECT_TRUE(controller->isMenuPresented());
    EXPECT_TRUE(controller->pasteSession().isOpen());
    EXPECT_EQ(controller->pasteSession().destination, nullptr);
    EXPECT_EQ(controller->pickerInteractionHotKeyCount(), 38u);
    QWidget *window = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->windowTitle() == u"Pellora Picker"_qs && candidate->isVisible())
            window = candidate;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(400, 430));
    press(escapeKey);
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_EQ(hotKeys.registrations().size(), 2u);
}

} // namespace
} // namespace pellora
