// The picker root offscreen: what it shows for each state, its keys in accessibility mode, what
// it speaks (on the manual clock), the pinned-deletion alert and the sheets.
#include "PickerFixture.h"
#include "picker/ClipListView.h"
#include "picker/ClipboardEditView.h"
#include "picker/ClipboardPreviewView.h"
#include "picker/ClipboardTransformationView.h"
#include "picker/EmptyState.h"
#include "picker/FilterBar.h"
#include "picker/PasteQueueView.h"
#include "picker/PermissionPlaceholder.h"
#include "picker/SnippetEditorView.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using Announcement = RecordingAccessibilityAnnouncer::Announcement;

class ClipboardPopoverViewTest : public pickertest::PickerTest {
protected:
    QList<ClipboardItem> history()
    {
        return setHistory({{.title = u"alpha one"_qs},
                           {.title = u"alpha two"_qs, .minutesAgo = 2},
                           {.title = u"beta"_qs, .minutesAgo = 3},
                           {.title = u"gamma"_qs, .minutesAgo = 4, .pinned = true}});
    }
    // The history as stored, so that saves go through the store.
    void storedHistory()
    {
        storeItems({viewmodeltest::textItem(u"older"_qs, clock.now().adding(-60)),
                    viewmodeltest::textItem(u"newer"_qs, clock.now())});
        makeViewModel();
    }
    // A save whose write fails keeps the sheet open and says why, right above its buttons.
    void expectAFailedWriteShownIn(PickerSheet *sheet, QPushButton *save)
    {
        fileSystem.failAlways(FileSystemStep::writeFileAtomically);
        EXPECT_FALSE(sheet->errorLine()->isVisibleTo(sheet));
        save->click();
        fileSystem.clearFaults();
        ASSERT_TRUE(viewModel->persistenceError());
        EXPECT_EQ(column->openSheet(), sheet);
        EXPECT_TRUE(sheet->errorLine()->isVisibleTo(sheet));
        EXPECT_EQ(sheet->errorLine()->text(), *viewModel->persistenceError());
    }
    std::vector<QString> spoken(int priority = 50) const
    {
        std::vector<QString> texts;
        for (const Announcement &announcement : announcer.announcements) {
            if (announcement.priority == priority)
                texts.push_back(announcement.message);
        }
        return texts;
    }
    std::vector<QString> spokenCounts() const
    {
        std::vector<QString> counts;
        for (const QString &text : spoken()) {
            if (text.endsWith(u" result"_qs) || text.endsWith(u" results"_qs))
                counts.push_back(text);
        }
        return counts;
    }
    void press(QWidget *target, Qt::Key key) { QTest::keyClick(target, key); }
    // Focus only moves within the active window.
    void activate()
    {
        QApplication::setActiveWindow(column.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(column.get()));
    }
};

TEST_F(ClipboardPopoverViewTest, EscapeInAccessibilityModeClosesOneThingAtATime)
{
    history();
    showColumn();
    speakInAccessibilityMode();
    viewModel->setSearchQuery(u"alpha"_qs);
    viewModel->setIsPreviewPresented(true);
    viewModel->setIsActionMenuPresented(true);
    QLineEdit *field = column->filterBar->searchField();

    press(field, Qt::Key_Escape);
    EXPECT_FALSE(viewModel->isPreviewPresented());
    EXPECT_TRUE(viewModel->isActionMenuPresented());
    press(field, Qt::Key_Escape);
    EXPECT_FALSE(viewModel->isActionMenuPresented());
    EXPECT_EQ(viewModel->searchQuery(), u"alpha"_qs);
    press(field, Qt::Key_Escape);
    EXPECT_EQ(viewModel->searchQuery(), QString());
    EXPECT_TRUE(recorded.calls.isEmpty());
    press(field, Qt::Key_Escape);
    EXPECT_EQ(recorded.calls, QStringList{u"dismiss"_qs});
}

TEST_F(ClipboardPopoverViewTest, OutsideAccessibilityModeTheKeysAndSpeechAreNotThePickers)
{
    history();
    showColumn();
    announcer.screenReaderRunning = true;
    viewModel->setIsPreviewPresented(true);
    EXPECT_FALSE(column->handleExitCommand());
    EXPECT_FALSE(column->handleMoveCommand(Qt::Key_Down));
    EXPECT_TRUE(viewModel->isPreviewPresented());
    EXPECT_EQ(viewModel->selectedClipIndex(), 0);

    // A result count pending from accessibility mode checks the mode when it is due.
    viewModel->setAccessibilityModeEnabled(true);
    viewModel->setSearchQuery(u"alpha"_qs);
    viewModel->setAccessibilityModeEnabled(false);
    clock.advance(1);
    viewModel->setPersistenceError(u"Disk full."_qs);
    EXPECT_TRUE(announcer.announcements.empty());
}

TEST_F(ClipboardPopoverViewTest, ArrowsMoveSelectionAndFocusTogetherAndSidewaysDoNothing)
{
    history();
    showColumn();
    speakInAccessibilityMode();
    activate();
    QWidget *field = column->filterBar->searchField();
    field->setFocus();
    press(field, Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1);
    EXPECT_TRUE(column->list->hasFocus() || QApplication::focusWidget() == column->list);
    press(column->list, Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedClipIndex(), 2);
    press(column->list, Qt::Key_Left);
    press(column->list, Qt::Key_Right);
    EXPECT_EQ(viewModel->selectedClipIndex(), 2);
    press(column->list, Qt::Key_Up);
    EXPECT_EQ(viewModel->selectedClipIndex(), 1);
    // Each move speaks the selected row.
    const std::vector<QString> said = spoken();
    ASSERT_EQ(said.size(), 3u);
    EXPECT_TRUE(said.back().contains(u"alpha one"_qs) || said.back().contains(u"alpha two"_qs))
        << said.back().toStdString();
}

TEST_F(ClipboardPopoverViewTest, ResultCountsAreSpokenOnceABurstSettles)
{
    history();
    showColumn();
    speakInAccessibilityMode();
    viewModel->setSearchQuery(u"a"_qs); // alpha one, alpha two, beta, gamma
    clock.advance(0.1);
    viewModel->setSearchQuery(u"alpha"_qs); // 2
    clock.advance(0.1);
    viewModel->setSearchQuery(u"one"_qs); // 1
    clock.advance(0.29);
    EXPECT_TRUE(spokenCounts().empty());
    clock.advance(0.01);
    EXPECT_EQ(spokenCounts(), std::vector<QString>{u"1 result"_qs});

    viewModel->setSearchQuery(u"nothing like it"_qs);
    clock.advance(0.3);
    EXPECT_EQ(spokenCounts().back(), u"0 results"_qs);
    EXPECT_EQ(column->emptyState->title(), u"No Matching Clips"_qs);
    EXPECT_FALSE(column->list->isVisible());
}

TEST_F(ClipboardPopoverViewTest, StatusAndErrorsAreSpokenInAccessibilityMode)
{
    history();
    showColumn();
    speakInAccessibilityMode();
    viewModel->setIsPausedIndefinitely(true);
    EXPECT_EQ(spoken(), std::vector<QString>{u"Clipboard monitoring is paused"_qs});
    viewModel->setPersistenceError(u"First."_qs);
    viewModel->setPersistenceError(u"Second."_qs);
    viewModel->setPersistenceError(std::nullopt);
    EXPECT_EQ(spoken(90), (std::vector<QString>{u"Error. First."_qs, u"Error. Second."_qs}));
}

TEST_F(ClipboardPopoverViewTest, TheErrorLineShowsAHistoryThatCannotBeSavedUnderAFailedPaste)
{
    history();
    showColumn();
    auto *line = column->findChild<QLabel *>(u"pellora.picker.error"_qs);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible());
    const QString full = u"Clipboard history metadata could not be saved: No space left"_qs;
    viewModel->setStorageError(full);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), full);
    viewModel->setStorageError(std::nullopt);
    EXPECT_FALSE(line->isVisible());

    viewModel->setStorageError(full);
    paster.reportFailure(u"Could not paste."_qs);
    EXPECT_EQ(line->text(), u"Could not paste."_qs) << "the action just taken is said first";
}

// A copy refused, by a full disk at the new item's files or by its size, is said in the
// picker, where the user looks for it: whole, in plain words, with no folder of the history's
// own; the next copy kept takes it away.
TEST_F(ClipboardPopoverViewTest, ARefusedCopyIsSaidWholeInPlainWords)
{
    storedHistory();
    showColumn();
    auto *line = column->findChild<QLabel *>(u"pellora.picker.error"_qs);
    ASSERT_TRUE(line);
    const auto copy = [&](const QString &text) {
        pasteboard.copyStringFromOtherApplication(text);
        viewModel->handlePasteboardChange();
        viewModel->waitForCapture();
        // The line is laid out again for its new text.
        QCoreApplication::processEvents();
    };
    fileSystem.failAlways(FileSystemStep::newFile, ENOSPC, u"Blobs"_qs);
    copy(u"lost"_qs);
    fileSystem.clearFaults();
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), u"Clipboard content could not be saved: The disk is full."_qs);
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));

    copy(u"kept"_qs);
    EXPECT_FALSE(line->isVisible());

    viewModel->setMaximumStoredBytes(1024);
    copy(QString(2048, u'x'));
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(),
              u"The text takes more than the maximum item size of 1 KB on disk."_qs);
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
}

TEST_F(ClipboardPopoverViewTest, PlaceholderHidesTheSearchListAndQueueUntilCopyOnlyMode)
{
    const QList<ClipboardItem> items = history();
    viewModel->enqueueClip(items.at(0));
    permissions = {false, false, false};
    viewModel->setPermissionSnapshot(permissions);
    showColumn();
    activate();
    clock.advance(0);
    EXPECT_TRUE(column->placeholder->isVisible());
    EXPECT_FALSE(column->filterBar->isVisible());
    EXPECT_FALSE(column->list->isVisible());
    EXPECT_FALSE(column->pasteQueue()->isVisible());
    EXPECT_FALSE(column->filterBar->searchField()->hasFocus());

    viewModel->setAllowsPickerCopyOnlyMode(true);
    EXPECT_TRUE(column->filterBar->isVisible());
    EXPECT_TRUE(column->pasteQueue()->isVisible());
    // Focus comes on a later turn, once the field is there.
    EXPECT_FALSE(column->filterBar->searchField()->hasFocus());
    clock.advance(0);
    EXPECT_TRUE(column->filterBar->searchField()->hasFocus());
}

// Counts the repaint requests a widget tree receives.
class UpdateRequests : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

TEST_F(ClipboardPopoverViewTest, PermissionsReadAgainUnchangedDoNotRedrawThePicker)
{
    history();
    showColumn();
    column->grab();
    QCoreApplication::processEvents();
    UpdateRequests requests;
    column->installEventFilter(&requests);
    for (QWidget *child : column->findChildren<QWidget *>())
        child->installEventFilter(&requests);
    for (int second = 0; second < 3; ++second) {
        viewModel->setPermissionSnapshot(viewModel->permissionSnapshot());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(requests.count, 0);

    permissions = {false, false, false};
    viewModel->setPermissionSnapshot(permissions);
    EXPECT_TRUE(column->placeholder->isVisible()) << "a change still shows";
}

TEST_F(ClipboardPopoverViewTest, EmptyHistoryWinsOverATypedSearch)
{
    showColumn();
    viewModel->setSearchQuery(u"anything"_qs);
    EXPECT_EQ(column->emptyState->title(), u"No clips yet"_qs);
    EXPECT_TRUE(column->emptyState->isVisible());
}

TEST_F(ClipboardPopoverViewTest, TheFrameWidensWithThePreviewEvenWithoutASelection)
{
    history();
    showColumn();
    const auto widthReaches = [&](int width) {
        return test::processEventsUntil([&] { return column->width() == width; }, 5);
    };
    EXPECT_EQ(column->size(), QSize(400, 430));
    viewModel->setIsPreviewPresented(true);
    // The frame eases open rather than jumping.
    EXPECT_LT(column->width(), 741);
    ASSERT_TRUE(widthReaches(741));
    EXPECT_EQ(column->size(), QSize(741, 430));
    ASSERT_TRUE(column->preview());
    EXPECT_EQ(column->preview()->item()->title(), u"gamma"_qs); // pinned first
    viewModel->setSearchQuery(u"no such clip"_qs);
    EXPECT_EQ(column->size(), QSize(741, 430));
    EXPECT_FALSE(column->preview());
    // Alone in the widened frame, the main column stands in its middle.
    const QWidget *mainColumn = column->findChild<QWidget *>(u"pellora.picker.mainColumn"_qs);
    ASSERT_TRUE(mainColumn);
    QApplication::processEvents();
    EXPECT_NEAR(mainColumn->geometry().center().x(), column->rect().center().x(), 1);

    // Closing eases the frame back, keeping the preview in it until it is gone.
    viewModel->setSearchQuery(QString());
    ASSERT_TRUE(column->preview());
    viewModel->setIsPreviewPresented(false);
    EXPECT_TRUE(column->preview());
    ASSERT_TRUE(widthReaches(400));
    EXPECT_FALSE(column->preview());

    // Accessibility mode moves nothing: the frame takes its size at once.
    viewModel->setAccessibilityModeEnabled(true);
    EXPECT_EQ(column->size(), QSize(480, 520));
    viewModel->setIsPreviewPresented(true);
    EXPECT_EQ(column->size(), QSize(861, 520));
}

TEST_F(ClipboardPopoverViewTest, ThePinnedDeletionAlertClearsItsItemHoweverItCloses)
{
    const QList<ClipboardItem> items = history();
    showColumn();
    viewModel->setPendingPinnedDeletion(items.at(3));
    QMessageBox *alert = column->pinnedDeletionAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), u"Delete pinned item?"_qs);
    EXPECT_EQ(alert->informativeText(),
              u"Pinned items are protected from automatic cleanup. This removes the selected item "
              u"and all of its stored representations."_qs);
    // Its title fits in a window frame beside the frame's icon and buttons.
    QFont titleFont = alert->font();
    titleFont.setBold(true);
    EXPECT_GE(alert->width(),
              QFontMetrics(titleFont).horizontalAdvance(alert->windowTitle()) + 200);
    alert->findChild<QPushButton *>(u"pellora.picker.deletePinned.cancel"_qs)->click();
    EXPECT_FALSE(viewModel->pendingPinnedDeletion());
    EXPECT_EQ(viewModel->clips().size(), 4);

    viewModel->setPendingPinnedDeletion(items.at(3));
    column->pinnedDeletionAlert()->reject(); // Escape or the window closed
    EXPECT_FALSE(viewModel->pendingPinnedDeletion());
    EXPECT_EQ(viewModel->clips().size(), 4);
}

TEST_F(ClipboardPopoverViewTest, DeletingThroughTheAlertRemovesTheItem)
{
    storedHistory();
    showColumn();
    viewModel->setPendingPinnedDeletion(clipTitled(u"older"_qs));
    column->pinnedDeletionAlert()
        ->findChild<QPushButton *>(u"pellora.picker.deletePinned.delete"_qs)
        ->click();
    EXPECT_FALSE(viewModel->pendingPinnedDeletion());
    EXPECT_EQ(viewmodeltest::titles(viewModel->clips()), QStringList{u"newer"_qs});
}

TEST_F(ClipboardPopoverViewTest, AFailedEditKeepsTheSheetOpenWithWhatWasTyped)
{
    storedHistory();
    showColumn();
    viewModel->openEditor(clipTitled(u"newer"_qs));
    auto *sheet = qobject_cast<ClipboardEditView *>(column->openSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->textEditor()->toPlainText(), u"newer"_qs);
    sheet->titleField()->setText(u"renamed"_qs);
    expectAFailedWriteShownIn(sheet, sheet->saveButton());
    EXPECT_EQ(sheet->titleField()->text(), u"renamed"_qs);

    sheet->saveButton()->click();
    EXPECT_FALSE(column->openSheet());
    EXPECT_FALSE(viewModel->editingClip());
    EXPECT_EQ(viewModel->clips().first().title(), u"renamed"_qs);

    viewModel->openEditor(clipTitled(u"renamed"_qs));
    qobject_cast<ClipboardEditView *>(column->openSheet())->cancelButton()->click();
    EXPECT_FALSE(viewModel->editingClip());

    // The picker going away closes its sheet too.
    viewModel->openEditor(clipTitled(u"renamed"_qs));
    ASSERT_TRUE(column->openSheet());
    column->hide();
    EXPECT_FALSE(column->openSheet());
    EXPECT_FALSE(viewModel->editingClip());
}

TEST_F(ClipboardPopoverViewTest, AFailedSnippetSaveSaysWhyAndNoStoreClosesTheSheet)
{
    storedHistory();
    showColumn();
    viewModel->openSnippetEditor(clipTitled(u"newer"_qs));
    auto *sheet = qobject_cast<SnippetEditorView *>(column->openSheet());
    ASSERT_TRUE(sheet);
    sheet->keywordField()->setText(u";nw"_qs);
    expectAFailedWriteShownIn(sheet, sheet->saveButton());
    EXPECT_EQ(sheet->keywordField()->text(), u";nw"_qs);

    // Without a history store nothing can be saved: the sheet closes and the error stays.
    column.reset();
    makeViewModelWithoutHistory();
    setHistory({{.title = u"unsaved"_qs}});
    showColumn();
    viewModel->openSnippetEditor(viewModel->clips().first());
    sheet = qobject_cast<SnippetEditorView *>(column->openSheet());
    ASSERT_TRUE(sheet);
    sheet->saveButton()->click();
    EXPECT_FALSE(column->openSheet());
    EXPECT_FALSE(viewModel->snippetEditingClip());
    EXPECT_EQ(viewModel->persistenceError(), u"Clipboard history storage is unavailable."_qs);
}

TEST_F(ClipboardPopoverViewTest, TransformSheetCopiesTheResultAndDisablesOnErrors)
{
    history();
    showColumn();
    viewModel->openTransformer(viewModel->clips().at(2));
    auto *sheet = qobject_cast<ClipboardTransformationView *>(column->openSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->transformationChooser()->count(), 8);
    EXPECT_EQ(sheet->transformationChooser()->currentText(), u"Trim Whitespace"_qs);
    EXPECT_TRUE(sheet->copyButton()->isEnabled());
    sheet->setTransformation(ClipboardTextTransformation::formatJSON);
    EXPECT_FALSE(sheet->copyButton()->isEnabled());
    EXPECT_FALSE(sheet->pasteButton()->isEnabled());
    EXPECT_EQ(sheet->resultPane()->toPlainText(), u"This text is not valid JSON."_qs);
    EXPECT_TRUE(sheet->errorLabel()->text().contains(u"This text is not valid JSON."_qs));
    sheet->setTransformation(ClipboardTextTransformation::uppercase);
    sheet->copyButton()->click();
    EXPECT_EQ(pasteboard.contents().first().data(PasteboardType::string), "BETA");
    EXPECT_FALSE(column->openSheet());
    EXPECT_FALSE(viewModel->transformingClip());
}

TEST_F(ClipboardPopoverViewTest, SnippetSheetEnablesItsControlsByTheFields)
{
    storedHistory();
    showColumn();
    viewModel->openSnippetEditor(clipTitled(u"newer"_qs));
    auto *sheet = qobject_cast<SnippetEditorView *>(column->openSheet());
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->removeButton());
    EXPECT_TRUE(sheet->expansionSwitch()->isChecked());
    EXPECT_FALSE(sheet->expansionSwitch()->isEnabled());
    sheet->keywordField()->setText(u";nw"_qs);
    EXPECT_TRUE(sheet->expansionSwitch()->isEnabled());
    sheet->templateEditor()->setPlainText(QString());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->templateEditor()->setPlainText(u"Hello {{date}}"_qs);
    // Tab goes from field to field, never into the template as a character.
    sheet->templateEditor()->setFocus();
    QTest::keyClick(sheet->templateEditor(), Qt::Key_Tab);
    EXPECT_EQ(sheet->templateEditor()->toPlainText(), u"Hello {{date}}"_qs);
    sheet->saveButton()->click();
    EXPECT_FALSE(column->openSheet());
    const ClipboardItem saved = clipTitled(u"newer"_qs);
    ASSERT_TRUE(saved.snippet());
    EXPECT_EQ(saved.snippet()->keyword, u";nw"_qs);

    viewModel->openSnippetEditor(saved);
    sheet = qobject_cast<SnippetEditorView *>(column->openSheet());
    ASSERT_TRUE(sheet && sheet->removeButton());
    sheet->removeButton()->click();
    EXPECT_FALSE(clipTitled(u"newer"_qs).snippet());
    EXPECT_FALSE(viewModel->snippetEditingClip());
}

TEST_F(ClipboardPopoverViewTest, PasteQueueRowsMoveAndRemoveTheirOwnEntry)
{
    const QList<ClipboardItem> items = history();
    viewModel->enqueueClip(items.at(0));
    showColumn();
    PasteQueueView *queue = column->pasteQueue();
    ASSERT_TRUE(queue->isVisible());
    const auto buttons = [&](const char *name) {
        return queue->findChildren<QToolButton *>(QString::fromLatin1(name));
    };
    ASSERT_EQ(buttons("pellora.pasteQueue.earlier").size(), 1);
    EXPECT_FALSE(buttons("pellora.pasteQueue.earlier").at(0)->isEnabled());
    EXPECT_FALSE(buttons("pellora.pasteQueue.later").at(0)->isEnabled());

    viewModel->enqueueClip(items.at(1));
    viewModel->enqueueClip(items.at(2));
    EXPECT_EQ(queue->rowCount(), 3);
    EXPECT_EQ(queue->findChild<QWidget *>(u"pellora.pasteQueue.row.1"_qs)->accessibleName(),
              u"Queue position 1, alpha one"_qs);
    buttons("pellora.pasteQueue.later").at(0)->click();
    EXPECT_EQ(viewModel->queuedClips().at(0).item.title(), u"alpha two"_qs);
    EXPECT_EQ(buttons("pellora.pasteQueue.remove").at(1)->accessibleName(),
              u"Remove alpha one from queue"_qs);
    buttons("pellora.pasteQueue.remove").at(1)->click();
    EXPECT_EQ(queue->rowCount(), 2);
    queue->findChild<QPushButton *>(u"pellora.pasteQueue.cancel"_qs)->click();
    EXPECT_FALSE(queue->isVisible());
}

TEST_F(ClipboardPopoverViewTest, ALongPasteQueueScrollsRowsOfFullHeight)
{
    for (const ClipboardItem &item : history())
        viewModel->enqueueClip(item);
    showColumn();
    PasteQueueView *queue = column->pasteQueue();
    QApplication::processEvents();
    EXPECT_TRUE(test::showsItsWholeText(queue->findChild<QLabel *>(u"pellora.pasteQueue.hint"_qs)));
    int previousBottom = -1;
    for (int position = 1; position <= 4; ++position) {
        const auto *row =
            queue->findChild<QWidget *>(u"pellora.pasteQueue.row.%1"_qs.arg(position));
        ASSERT_TRUE(row);
        // Each row is as high as its buttons and starts below the one before it.
        EXPECT_GE(row->height(), 24) << position;
        EXPECT_GT(row->y(), previousBottom) << position;
        previousBottom = row->geometry().bottom();
    }
    EXPECT_LE(queue->height(), 118);
}

} // namespace
} // namespace pellora
