// The controller's picker session and paste on the manual clock, over in-memory layers and an
// offscreen picker window: the destination returns to the front and receives one paste, or
// the item is only copied with the focus message.
#include "ControllerFixture.h"

#include "app/PickerPopover.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::ControllerTest;

TEST_F(ControllerTest, APasteReturnsToThePreviousWindowOnceEvenWhenCommittedTwice)
{
    openPicker();
    ASSERT_TRUE(controller->isMenuPresented());
    EXPECT_TRUE(controller->pasteSession().isOpen());
    const ClipboardItem item = textItem(u"hello"_qs);

    controller->pasteSelectedItem(item, false);
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_TRUE(controller->isPasteInFlight());
    controller->pasteSelectedItem(item, false); // Return repeated while the paste runs
    clock.advance(0.7);

    EXPECT_EQ(pastesPosted, 1);
    ASSERT_EQ(pastedWhileFrontmost.size(), 1);
    EXPECT_EQ(pastedWhileFrontmost[0], editor);
    EXPECT_EQ(chords, QList<bool>{false});
    EXPECT_FALSE(controller->isPasteInFlight());
    EXPECT_EQ(clipboardText(), u"hello"_qs);

    // The next commit pastes again.
    openPicker();
    controller->pasteSelectedItem(item, false);
    clock.advance(0.7);
    EXPECT_EQ(pastesPosted, 2);
}

// Opened at the screen's edge, the picker moves aside for the preview to fit, and goes back to
// where it stood when the preview closes: the list stays where the eye left it.
TEST_F(ControllerTest, ThePickerReturnsToItsPlaceWhenThePreviewCloses)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(screen.right() - 20, screen.top() + 20);
    openPicker();
    PickerPopover *popover = controller->popover();
    ASSERT_TRUE(popover && popover->isVisible());
    const QPoint home = popover->pos();
    viewModel->setIsPreviewPresented(true);
    EXPECT_LE(popover->pos().x() + popover->width(), screen.right() + 1);
    viewModel->setIsPreviewPresented(false);
    EXPECT_EQ(popover->pos(), home);
}

TEST_F(ControllerTest, AWindowThatDoesNotReturnGetsACopyAndTheFocusMessage)
{
    applications.activatesImmediately = false;
    openPicker();
    controller->pasteSelectedItem(textItem(u"copied only"_qs), false);
    clock.advance(0.5);
    EXPECT_TRUE(controller->isPasteInFlight()) << "still waiting within the 60 checks";
    clock.advance(0.2);
    EXPECT_FALSE(controller->isPasteInFlight());
    EXPECT_EQ(pastesPosted, 0);
    EXPECT_EQ(clipboardText(), u"copied only"_qs);
    ASSERT_TRUE(paster->error().has_value());
    EXPECT_EQ(paster->error()->errorDescription(), PasteSessionText::focusNotReturned);
}

TEST_F(ControllerTest, TerminalsGetTheShiftChordAndClosingReactivatesTheDestination)
{
    const RunningApplication terminal = applications.launch(
        {.bundleIdentifier = u"org.gnome.Terminal"_qs,
         .linuxNames = {u"org.gnome.Terminal"_qs, u"gnome-terminal-server"_qs},
         .processIdentifier = 3000});
    applications.bringToFront(terminal);
    openPicker();
    controller->pasteSelectedItem(textItem(u"ls"_qs), false);
    clock.advance(0.7);
    EXPECT_EQ(chords, QList<bool>{true});

    applications.bringToFront(editor);
    openPicker();
    applications.activationRequests.clear();
    controller->closePicker(true);
    EXPECT_FALSE(controller->pasteSession().isOpen());
    ASSERT_EQ(applications.activationRequests.size(), 1);
    EXPECT_EQ(applications.activationRequests[0].bundleIdentifier, editor.bundleIdentifier);
    // Closing again with no session open reactivates nothing.
    controller->closePicker(true);
    EXPECT_EQ(applications.activationRequests.size(), 1);
}

} // namespace
} // namespace pellora
