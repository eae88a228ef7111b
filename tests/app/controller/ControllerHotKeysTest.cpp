// The controller's keys over the in-memory hot-key center, the manual clock and the offscreen
// picker: the two global hot keys for the life of the process and their swap; the picker's
// keys, typed into its window (which of them it takes, by state, and what each does); what
// its sheets and alert receive; the chords a hold-opened picker hands back; and the repeat of
// a held arrow.
#include "ControllerFixture.h"

#include "app/HotKeyMessages.h"
#include "app/PickerPopover.h"
#include "app/ShellHotKeys.h"
#include "picker/ClipboardEditView.h"
#include "picker/ClipboardPopoverView.h"
#include "platform/keyboard/KeyEvents.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace pellora {
namespace {

constexpr quint32 superV = HotKeyModifier::control; // Super+V, the default shortcut
constexpr quint32 digit2 = 19;

// The picker's window now shown (the popover or the interface-test window).
QWidget *shownPickerWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"pellora.picker.window"_qs && window->isVisible())
            return window;
    }
    return nullptr;
}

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

    // The user presses a global hot key; the controller acts in the next turn.
    bool press(quint32 keyCode, quint32 modifiers = 0)
    {
        const bool taken = hotKeys.press(keyCode, modifiers);
        clock.runDueTasks();
        return taken;
    }

    // The focused widget of the shown picker, where typed keys go.
    QWidget *pickerFocus()
    {
        QWidget *window = shownPickerWindow();
        QWidget *focus = QApplication::focusWidget();
        return focus && window && focus->window() == window ? focus : window;
    }

    // The user types a key into the focused widget of the shown picker (or into `widget`).
    void type(int key, Qt::KeyboardModifiers modifiers = {}, QWidget *widget = nullptr)
    {
        if (!widget)
            widget = pickerFocus();
        ASSERT_NE(widget, nullptr) << "no picker shown";
        QTest::keyClick(widget, Qt::Key(key), modifiers);
        clock.runDueTasks();
    }

    // The user presses the key with the X keycode, which types `text` (Qt's `key`) on the
    // layout in use.
    void typeKeyAt(quint32 keycode, int key, const QString &text,
                   Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *widget = pickerFocus();
        ASSERT_NE(widget, nullptr) << "no picker shown";
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, keycode, 0, 0, text);
            QApplication::sendEvent(widget, &event);
        }
        clock.runDueTasks();
    }

    // Whether the shown picker would take the key now.
    bool takes(quint32 keyCode, quint32 modifiers = 0)
    {
        return controller->handlePickerKeyPress({keyCode, modifiers}, false);
    }

    void pressShortcutFromAnotherApplication()
    {
        press(9, superV);
        applications.bringToFront(applications.currentApplication());
    }

    // The three clips shown afresh, and the picker opened with the shortcut from the editor.
    void openPickerOverTheEditor()
    {
        pastesPosted = 0;
        showThreeClips();
        applications.bringToFront(editor);
        pressShortcutFromAnotherApplication();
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

TEST_F(ControllerHotKeysTest, OnlyTheGlobalKeysAreGrabbedAndThePickerTakesKeysOnlyWhileOpen)
{
    EXPECT_TRUE(hotKeys.isRegistered(9, superV));
    EXPECT_TRUE(hotKeys.isRegistered(ShellHotKeys::pasteNextKeyCode,
                                     ShellHotKeys::pasteNextModifiers));
    EXPECT_EQ(hotKeys.registrations().size(), 2u);
    EXPECT_EQ(controller->popover(), nullptr) << "the picker is built on first use";
    EXPECT_FALSE(takes(VirtualKeyCode::returnKey)) << "closed: nothing is the picker's";

    pressShortcutFromAnotherApplication();
    ASSERT_TRUE(controller->isMenuPresented());
    EXPECT_NE(controller->popover(), nullptr);
    EXPECT_EQ(hotKeys.registrations().size(), 2u) << "the open picker reads its keys itself";
    EXPECT_TRUE(takes(VirtualKeyCode::returnKey));

    press(9, superV); // the shortcut again closes and returns to the editor
    EXPECT_FALSE(controller->isMenuPresented());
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
        bool digit, escape, ctrlDown;
    };
    const Case cases[] = {
        {"normal", false, true, false, false, true, true, false},
        {"hold to open adds the navigation keys with the hold key", false, true, false, true, true,
         true, true},
        {"restricted: Escape only", false, false, false, false, false, true, false},
        {"copy-only chosen", false, false, true, false, true, true, false},
        {"accessibility mode: the picker's widgets have the keys", true, true, false, false, false,
         false, false},
    };
    pressShortcutFromAnotherApplication();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewModel->setIsHoldToOpenEnabled(c.holdToOpen);
        viewModel->setAccessibilityModeEnabled(c.accessibilityMode);
        viewModel->setAllowsPickerCopyOnlyMode(c.copyOnly);
        setPasteAllowed(c.pasteAllowed);
        EXPECT_EQ(takes(digit2), c.digit);
        EXPECT_EQ(takes(53), c.escape);
        EXPECT_EQ(takes(VirtualKeyCode::downArrow, HotKeyModifier::command), c.ctrlDown);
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
    EXPECT_TRUE(takes(digit2));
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
        int key;
        Qt::KeyboardModifiers modifiers;
        QString pasted;       // empty: nothing pasted
        QString searchAfter;
    };
    const Case cases[] = {
        {"digit, no search", u""_qs, Qt::Key_2, {}, u"two"_qs, u""_qs},
        {"digit while searching types", u"t"_qs, Qt::Key_2, {}, u""_qs, u"t2"_qs},
        {"Alt+digit pastes from the filtered list", u"t"_qs, Qt::Key_2, Qt::AltModifier,
         u"three"_qs, u"t"_qs},
        {"keypad digit pastes whatever the search", u"t"_qs, Qt::Key_2, Qt::KeypadModifier,
         u"three"_qs, u"t"_qs},
        {"past the end does nothing", u""_qs, Qt::Key_4, {}, u""_qs, u""_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openPickerOverTheEditor();
        viewModel->setSearchQuery(c.search);
        clock.advance(0.5); // the list follows the search
        type(c.key, c.modifiers);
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

// On a French keyboard the digit keys type &, é, "... without Shift: they are the picker's
// digits all the same, read from the key pressed.
TEST_F(ControllerHotKeysTest, DigitKeysPasteByTheirPlaceWhateverTheLayoutTypesWithThem)
{
    keyboard.setKeyOfKeycode(10, 18); // the key of 1
    keyboard.setKeyOfKeycode(11, 19); // the key of 2
    struct Case {
        const char *name;
        quint32 keycode;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        QString pasted;
    };
    const Case cases[] = {
        {"the key of 2", 11, Qt::Key_Eacute, u"\u00e9"_qs, {}, u"two"_qs},
        {"Alt and the key of 1", 10, Qt::Key_Ampersand, u"&"_qs, Qt::AltModifier, u"one"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openPickerOverTheEditor();
        typeKeyAt(c.keycode, c.key, c.text, c.modifiers);
        EXPECT_EQ(pastedText(), c.pasted);
        EXPECT_EQ(viewModel->searchQuery(), QString()) << "nothing was typed into the search";
    }
}

TEST_F(ControllerHotKeysTest, EscapeBacksOutOneLevelAtATimeUnlessADoubleTapOpenedThePicker)
{
    pressShortcutFromAnotherApplication();
    viewModel->setSearchQuery(u"t"_qs);
    viewModel->setIsActionMenuPresented(true);
    viewModel->setIsPreviewPresented(true);
    type(Qt::Key_Escape);
    EXPECT_FALSE(viewModel->isPreviewPresented());
    EXPECT_TRUE(viewModel->isActionMenuPresented());
    type(Qt::Key_Escape);
    EXPECT_FALSE(viewModel->isActionMenuPresented());
    EXPECT_EQ(viewModel->searchQuery(), u"t"_qs);
    type(Qt::Key_Escape);
    EXPECT_TRUE(viewModel->searchQuery().isEmpty());
    EXPECT_TRUE(controller->isMenuPresented());
    type(Qt::Key_Escape);
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_EQ(applications.frontmostApplication(), editor);

    controller->openPicker(PickerOrigin::commandDoubleTap);
    viewModel->setIsPreviewPresented(true);
    type(Qt::Key_Escape);
    EXPECT_FALSE(controller->isMenuPresented());
}

TEST_F(ControllerHotKeysTest, WithoutPastePermissionOnlyEscapeActs)
{
    setPasteAllowed(false);
    pressShortcutFromAnotherApplication();
    EXPECT_FALSE(takes(digit2));
    // A key that reaches the dispatch anyway is ignored.
    controller->handleHotKey(PickerHotKeyId::commit);
    clock.advance(0.7);
    EXPECT_EQ(pastesPosted, 0);
    EXPECT_TRUE(controller->isMenuPresented());
    type(Qt::Key_Escape);
    EXPECT_FALSE(controller->isMenuPresented());
}

TEST_F(ControllerHotKeysTest, ReturnSpaceAndTheActionKeysDoWhatTheySay)
{
    pressShortcutFromAnotherApplication();
    type(Qt::Key_Space);
    EXPECT_TRUE(viewModel->isPreviewPresented());
    type(Qt::Key_Space);
    viewModel->setSearchQuery(u"t"_qs);
    type(Qt::Key_Space);
    EXPECT_EQ(viewModel->searchQuery(), u"t "_qs) << "a space in the search";
    viewModel->setSearchQuery(QString());

    type(Qt::Key_K, Qt::ControlModifier); // Ctrl+K opens the action menu
    EXPECT_TRUE(viewModel->isActionMenuPresented());
    type(Qt::Key_P, Qt::ControlModifier); // Ctrl+P pins, closing the menu
    EXPECT_FALSE(viewModel->isActionMenuPresented());
    showThreeClips(); // the in-memory store holds none of them

    type(Qt::Key_Down);
    ASSERT_TRUE(viewModel->selectedClip());
    const QString selected = viewModel->selectedClip()->title();
    type(Qt::Key_Return);
    EXPECT_EQ(pastedText(), selected);
    EXPECT_EQ(pastesPosted, 1);

    showThreeClips();
    pressShortcutFromAnotherApplication();
    type(Qt::Key_C, Qt::ControlModifier); // Ctrl+C copies and closes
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
    type(Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1);
    clock.advance(0.49);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1) << "nothing before the repeat delay";
    clock.advance(0.01);
    EXPECT_EQ(viewModel->selectedClipIndex(), 2);
    keyboard.setKeyDown(VirtualKeyCode::downArrow, false);
    clock.advance(0.2);
    EXPECT_EQ(viewModel->selectedClipIndex(), 2);

    keyboard.setKeyDown(VirtualKeyCode::upArrow, true);
    type(Qt::Key_Up);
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
    type(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(viewModel->selectedClipIndex(), start + 1);
    clock.advance(0.6);
    EXPECT_EQ(viewModel->selectedClipIndex(), start + 2) << "repeats while the trigger is held";
    controller->setTriggerModifierHeld(false);
    clock.advance(1);
    EXPECT_EQ(viewModel->selectedClipIndex(), start + 2);
}

TEST_F(ControllerHotKeysTest, ASheetAndTheAlertReceiveExactlyWhatIsTyped)
{
    pressShortcutFromAnotherApplication();
    ClipboardPopoverView *view = controller->popover()->view();
    viewModel->openEditor(viewModel->clips()[0]);
    auto *sheet = qobject_cast<ClipboardEditView *>(view->openSheet());
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->titleField(), u"x1 y"_qs);
    QTest::keyClick(sheet->titleField(), Qt::Key_2, Qt::KeypadModifier);
    QTest::keyClick(sheet->titleField(), Qt::Key_Up);
    QTest::keyClicks(sheet->noteField(), u"one two"_qs);
    clock.advance(0.7);
    EXPECT_EQ(sheet->titleField()->text(), u"x1 y2"_qs);
    EXPECT_EQ(sheet->noteField()->toPlainText(), u"one two"_qs);
    EXPECT_FALSE(viewModel->isPreviewPresented()) << "Space stayed in the field";
    EXPECT_EQ(pastesPosted, 0);
    EXPECT_EQ(viewModel->selectedClipIndex(), 0) << "Up stayed in the field";

    QTest::keyClick(sheet->titleField(), Qt::Key_Escape);
    EXPECT_EQ(view->openSheet(), nullptr);
    EXPECT_TRUE(controller->isMenuPresented()) << "Escape closed the sheet only";

    // "Delete pinned item?" answers Return with its default button, Cancel.
    ClipboardItem::Fields fields = viewModel->clips()[1].fields();
    fields.isPinned = true;
    controller->performPickerAction(ClipboardItemAction::deleteItem, ClipboardItem(fields));
    QMessageBox *alert = view->pinnedDeletionAlert();
    ASSERT_NE(alert, nullptr);
    QString answer;
    QObject answering; // ends the connection with the test
    QObject::connect(alert, &QMessageBox::finished, &answering, [&] {
        answer = alert->clickedButton() ? alert->clickedButton()->objectName() : QString();
    });
    QTest::keyClick(alert, Qt::Key_Return);
    clock.advance(0.7);
    EXPECT_EQ(answer, u"pellora.picker.deletePinned.cancel"_qs);
    EXPECT_FALSE(viewModel->pendingPinnedDeletion().has_value());
    EXPECT_EQ(pastesPosted, 0) << "nothing pasted";
    EXPECT_TRUE(controller->isMenuPresented());
}

TEST_F(ControllerHotKeysTest, AChordTypedWithTheHoldTriggerHeldGoesToTheApplicationBehind)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keyCode;
        EventFlags flags;
    };
    const Case cases[] = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 8, EventFlag::command},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, 9, EventFlag::command},
        {"Ctrl+S, a shortcut of the picker's window", Qt::Key_S, Qt::ControlModifier, 1,
         EventFlag::command},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, 51, EventFlag::command},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, 19, EventFlag::command},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 6,
         EventFlag::command | EventFlag::shift},
    };
    const QString clipboardBefore = clipboardText();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t eventsBefore = keyboard.keyEvents().size();
        controller->setTriggerModifierHeld(true);
        controller->openPicker(PickerOrigin::hold);
        applications.bringToFront(applications.currentApplication());
        type(Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(viewModel->selectedClipIndex(), 1) << "the picker's own key";
        // The letter is let go 50 ms after it was pressed: a key typed while it is still down
        // would be lost.
        keyboard.holdOrdinaryKeyUntil(clock.monotonicSeconds() + 0.05);
        type(c.key, c.modifiers);
        EXPECT_FALSE(controller->isMenuPresented());
        clock.advance(0.03);
        EXPECT_EQ(keyboard.keyEvents().size(), eventsBefore) << "not while the letter is down";
        clock.advance(0.1);
        EXPECT_EQ(applications.frontmostApplication(), editor);
        const std::vector<RecordingKeyboard::Action> events = keyboard.keyEvents();
        ASSERT_EQ(events.size(), eventsBefore + 2) << "the chord typed there, once";
        for (std::size_t i = eventsBefore; i < events.size(); ++i) {
            EXPECT_EQ(events[i].key, c.keyCode);
            EXPECT_EQ(events[i].flags, c.flags);
        }
        EXPECT_EQ(events[eventsBefore].kind, RecordingKeyboard::Action::Kind::keyDown);
        EXPECT_EQ(pastesPosted, 0);
        EXPECT_EQ(clipboardText(), clipboardBefore) << "nothing of the picker's was copied";
        controller->setTriggerModifierHeld(false);
        showThreeClips();
    }

    // Once the trigger is let go (an accessibility-mode picker stays open), chords are the
    // picker's own again.
    viewModel->setAccessibilityModeEnabled(true);
    controller->setTriggerModifierHeld(true);
    controller->openPicker(PickerOrigin::hold);
    controller->setTriggerModifierHeld(false);
    EXPECT_TRUE(controller->isMenuPresented());
    EXPECT_FALSE(takes(8, HotKeyModifier::command));
}

TEST_F(ControllerHotKeysTest, EveryHotKeyIsAnnouncedBeforeItActs)
{
    QSignalSpy pressed(controller.get(), &ClipboardMenuController::hotKeyPressed);
    pressShortcutFromAnotherApplication();
    type(Qt::Key_Escape);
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
    QWidget *window = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->windowTitle() == u"Pellora Picker"_qs && candidate->isVisible())
            window = candidate;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(400, 430));
    type(Qt::Key_Escape);
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_EQ(hotKeys.registrations().size(), 2u);
}

} // namespace
} // namespace pellora
