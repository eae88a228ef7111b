// The history's opening: the newest clips first while the opener thread reads the rest, then
// the whole history handed over once, in its order, after an explicit wait or by itself.
#include "viewmodel/HistoryOpening.h"

#include "storage/NewestClipsFile.h"
#include "support/EventLoop.h"
#include "viewmodel/ViewModelFixture.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class HistoryOpeningTest : public ViewModelTest {
protected:
    QUrl root() const { return QUrl::fromLocalFile(fileSystem.path(u"Opened"_qs)); }

    // A history of count clips, newest first, written whole as the program's end writes it.
    QList<ClipboardItem> writeHistory(qsizetype count)
    {
        ClipboardHistoryStore written(root(), fileSystem, clock);
        for (qsizetype index = 0; index < count; ++index) {
            clock.advance(1);
            written.record(textItem(u"clip %1"_qs.arg(index), clock.now()), HistoryLimits{},
                           1 << 30, 1 << 30);
        }
        return written.listClips();
    }

    // Starts opening the history at root(), noting every step of the handover in steps.
    bool startShowingNewest(HistoryOpening &opening)
    {
        HistoryOpening::Handover handover;
        handover.storeOpened = [this](std::unique_ptr<ClipboardHistoryStore> store,
                                      std::optional<QString> problem) {
            steps.append(u"store"_qs);
            openedStore = std::move(store);
            openingProblem = std::move(problem);
        };
        handover.wholeRead = [this](QList<ClipboardItem> clips) {
            steps.append(u"whole"_qs);
            wholeHistory = std::move(clips);
        };
        return opening.startShowingNewest(root(), fileSystem, clock, 1 << 30, HistoryLimits{},
                                          clock.now(), std::move(handover));
    }

    QStringList steps;
    std::unique_ptr<ClipboardHistoryStore> openedStore;
    std::optional<QString> openingProblem;
    QList<ClipboardItem> wholeHistory;
};

TEST_F(HistoryOpeningTest, WithoutNewestClipsFileTheHistoryIsOpenedAtOnce)
{
    HistoryOpening opening;
    EXPECT_FALSE(startShowingNewest(opening));
    EXPECT_EQ(opening.state(), HistoryOpening::State::closed);
    EXPECT_TRUE(opening.newestClips().isEmpty());

    opening.openedAtOnce();
    EXPECT_EQ(opening.state(), HistoryOpening::State::whole);
    bool ran = false;
    opening.whenWhole([&] { ran = true; });
    EXPECT_TRUE(ran);
    opening.waitForWholeHistory();
    deliverPostedEvents();
    EXPECT_TRUE(steps.isEmpty());
}

// The store and its problem first, then what waited for them, then the list: a waiter (the
// saving thread) is in place before the whole history is shown and can be changed.
TEST_F(HistoryOpeningTest, TheNewestShowFirstAndAnExplicitWaitHandsTheWholeHistoryOverOnce)
{
    const qsizetype count = NewestClipsFile::newestCount + 5;
    const QList<ClipboardItem> whole = writeHistory(count);

    HistoryOpening opening;
    ASSERT_TRUE(startShowingNewest(opening));
    EXPECT_EQ(opening.state(), HistoryOpening::State::showingNewest);
    EXPECT_EQ(opening.newestClips(), whole.first(NewestClipsFile::newestCount));
    EXPECT_EQ(opening.clipCountWhileShowingNewest(), count);
    opening.whenWhole([&] {
        EXPECT_TRUE(openedStore);
        steps.append(u"waiter"_qs);
    });
    EXPECT_TRUE(steps.isEmpty());

    opening.waitForWholeHistory();
    EXPECT_EQ(opening.state(), HistoryOpening::State::whole);
    EXPECT_EQ(steps, (QStringList{u"store"_qs, u"waiter"_qs, u"whole"_qs}));
    ASSERT_TRUE(openedStore);
    EXPECT_FALSE(openingProblem);
    EXPECT_EQ(wholeHistory, whole);

    // Neither a second wait nor the opener thread's own word hands it over again.
    opening.waitForWholeHistory();
    deliverPostedEvents();
    EXPECT_EQ(steps.size(), 3);
    opening.whenWhole([&] { steps.append(u"late waiter"_qs); });
    EXPECT_EQ(steps.last(), u"late waiter"_qs);
}

// A wait from what waited for the store returns once the whole list is handed over, as any wait
// does: it hands over the rest itself, and the handover it came from then finds it done.
TEST_F(HistoryOpeningTest, AWaitFromAWaiterReturnsOnceTheWholeListIsHandedOver)
{
    const QList<ClipboardItem> whole = writeHistory(NewestClipsFile::newestCount + 1);
    HistoryOpening opening;
    ASSERT_TRUE(startShowingNewest(opening));
    opening.whenWhole([&] {
        opening.waitForWholeHistory();
        EXPECT_EQ(opening.state(), HistoryOpening::State::whole);
        steps.append(u"waiter waited"_qs);
    });
    opening.whenWhole([&] { steps.append(u"second waiter"_qs); });

    opening.waitForWholeHistory();
    deliverPostedEvents();
    EXPECT_EQ(steps,
              (QStringList{u"store"_qs, u"second waiter"_qs, u"whole"_qs, u"waiter waited"_qs}));
    EXPECT_EQ(wholeHistory, whole);
}

TEST_F(HistoryOpeningTest, TheOpenerThreadHandsTheWholeHistoryOverByItself)
{
    const QList<ClipboardItem> whole = writeHistory(NewestClipsFile::newestCount + 1);
    HistoryOpening opening;
    ASSERT_TRUE(startShowingNewest(opening));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return opening.state() == HistoryOpening::State::whole; }, 30));
    EXPECT_EQ(steps, (QStringList{u"store"_qs, u"whole"_qs}));
    EXPECT_EQ(wholeHistory, whole);
}

TEST_F(HistoryOpeningTest, AnOpeningGoneBeforeTheWholeHistoryIsReadHandsNothingOver)
{
    writeHistory(NewestClipsFile::newestCount + 1);
    auto opening = std::make_unique<HistoryOpening>();
    ASSERT_TRUE(startShowingNewest(*opening));
    opening.reset();
    deliverPostedEvents();
    EXPECT_TRUE(steps.isEmpty());
}

} // namespace
} // namespace pellora::viewmodeltest
