// The controller's picker session and paste on the manual clock, over in-memory layers and an
// offscreen picker window: the destination returns to the front and receives one paste, or
// the item is only copied with the focus message.
#include "ControllerFixture.h"
#include "services/PasterMessages.h"

#include "app/PickerPopover.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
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
    EXPECT_EQ(chords, QList<PasteChord>{PasteChord::ctrlV});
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

// Readied before its first opening, the picker stays hidden and no session begins; it then
// opens where and as an unprepared one does, and readying it again once it is open leaves it.
TEST_F(ControllerTest, APreparedPickerStaysHiddenUntilItOpensAsAnyOther)
{
    viewModel->setClips({textItem(u"one"_qs), textItem(u"two"_qs)});
    viewModel->refreshVisibleClips();
    const std::vector<std::function<void()>> pieces = controller->pickerPreparation();
    ASSERT_FALSE(pieces.empty());
    for (const auto &piece : pieces)
        piece();
    PickerPopover *popover = controller->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->testAttribute(Qt::WA_WState_Created)) << "its window is made";
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_FALSE(controller->pasteSession().isOpen());

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(screen.center());
    openPicker();
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(controller->popover(), popover) << "the prepared window is the one shown";
    EXPECT_EQ(popover->size(), QSize(400, 430));
    EXPECT_TRUE(screen.contains(popover->geometry()));
    const QPoint shownAt = popover->pos();
    for (const auto &piece : pieces)
        piece();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->pos(), shownAt);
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
    EXPECT_EQ(paster->error()->errorDescription(), PasteSessionText::focusNotReturned());
}

TEST_F(ControllerTest, ATransformedResultIsPastedIntoTheDestinationOnceTheFocusIsBack)
{
    applications.activatesImmediately = false;
    openPicker();
    const ClipboardItem item = textItem(u"  padded  "_qs);
    controller->pasteTransformedResult(u"padded"_qs, item);
    EXPECT_FALSE(controller->isMenuPresented());
    clock.advance(0.1);
    EXPECT_EQ(pastesPosted, 0) << "nothing is typed while the picker's window is in front";
    applications.bringToFront(editor);
    clock.advance(0.02);
    EXPECT_EQ(pastesPosted, 1);
    EXPECT_EQ(pastedWhileFrontmost, QList<std::optional<RunningApplication>>{editor});
    EXPECT_EQ(clipboardText(), u"padded"_qs);
}

TEST_F(ControllerTest, CopyOnlyMessagesNameTheChordOfTheDestination)
{
    struct Case {
        QString windowClass;
        QString message;
    };
    const std::vector<Case> cases{
        {u"gnome-terminal-server"_qs,
         u"Pellora copied the item \u2014 press Ctrl+Shift+V to paste. "
         u"Focus could not be returned to the previous application."_qs},
        {u"xterm"_qs, u"Pellora copied the item \u2014 press Shift+Insert to paste. Focus could "
                      u"not be returned to the previous application."_qs},
        {u"aterm"_qs, u"Pellora copied the item \u2014 paste it yourself. Focus could not be "
                      u"returned to the previous application."_qs},
    };
    applications.activatesImmediately = false;
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.windowClass.toStdString());
        const RunningApplication terminal =
            applications.launch({.bundleIdentifier = testCase.windowClass,
                                 .linuxNames = {testCase.windowClass},
                                 .processIdentifier = 3000 + qint64(&testCase - cases.data())});
        applications.bringToFront(terminal);
        openPicker();
        controller->pasteTransformedResult(u"text"_qs, textItem(u"text"_qs));
        clock.advance(0.7);
        ASSERT_TRUE(paster->error().has_value());
        EXPECT_EQ(paster->error()->errorDescription(), testCase.message);
    }
    EXPECT_EQ(pastesPosted, 0);
}

TEST_F(ControllerTest, XtermGetsShiftInsertWithTheItemAsThePrimarySelectionToo)
{
    const RunningApplication xterm = applications.launch({.bundleIdentifier = u"xterm"_qs,
                                                          .linuxNames = {u"xterm"_qs, u"XTerm"_qs},
                                                          .processIdentifier = 3100});
    applications.bringToFront(xterm);
    openPicker();
    controller->pasteSelectedItem(textItem(u"make test"_qs), false);
    clock.advance(0.7);
    EXPECT_EQ(chords, QList<PasteChord>{PasteChord::shiftInsert});
    EXPECT_EQ(clipboardText(), u"make test"_qs);
    ASSERT_EQ(pasteboard.primarySelection().size(), 1);
    EXPECT_EQ(pasteboard.primarySelection().first().data(PasteboardType::string),
              QByteArray("make test"));
}

TEST_F(ControllerTest, ATerminalWithNoKnownPasteKeyGetsTheCopyAloneAndANoticeAtOnce)
{
    const RunningApplication aterm = applications.launch(
        {.bundleIdentifier = u"aterm"_qs, .linuxNames = {u"aterm"_qs}, .processIdentifier = 3100});
    applications.bringToFront(aterm);
    openPicker();
    controller->pasteSelectedItem(textItem(u"make test"_qs), false);
    clock.advance(0.7);
    EXPECT_EQ(pastesPosted, 0) << "no stray Ctrl+V";
    EXPECT_EQ(clipboardText(), u"make test"_qs);
    EXPECT_FALSE(paster->error().has_value()) << "nothing for the picker to show again later";
    // Without a tray the notice is a small window that leaves the keyboard where it is.
    const auto notices = [] {
        QList<QMessageBox *> shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible())
                shown.append(box);
        }
        return shown;
    };
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices().first()->text(), PasterMessages::windowPastesWithNoChord());
    EXPECT_TRUE(notices().first()->testAttribute(Qt::WA_ShowWithoutActivating));
    notices().first()->close();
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
    EXPECT_EQ(chords, QList<PasteChord>{PasteChord::ctrlShiftV});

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
