#include "model/ClipboardCaptureWorker.h"
#include "CaptureFixtures.h"
#include "model/ClipboardCaptureError.h"
#include "platform/clock/ManualClock.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace pellora {

namespace {

using capturefixtures::policyWithLimit;

// An owner that answers the read of its text and is replaced by a newer copy at once, before
// the capture that read it has ended (a script copying twice in a row).
class ReplacedRightAfterAnswering : public InMemoryPasteboard {
public:
    PasteboardSnapshot snapshot() const override
    {
        PasteboardSnapshot snapshot = InMemoryPasteboard::snapshot();
        if (snapshot.items && !snapshot.items->isEmpty())
            snapshot.items = QList<PasteboardItem>{PasteboardItem(std::make_shared<Answer>(
                snapshot.items->first(), const_cast<ReplacedRightAfterAnswering &>(*this)))};
        return snapshot;
    }

private:
    class Answer : public PasteboardItemSource {
    public:
        Answer(PasteboardItem item, InMemoryPasteboard &pasteboard)
            : m_item(std::move(item))
            , m_pasteboard(pasteboard)
        {
        }
        QStringList types() const override { return m_item.types(); }
        std::optional<QByteArray> data(const QString &type) const override
        {
            std::optional<QByteArray> bytes = m_item.data(type);
            m_pasteboard.copyStringFromOtherApplication(QStringLiteral("newer"));
            return bytes;
        }
        std::optional<QString> string(const QString &type) const override
        {
            return m_item.string(type);
        }

    private:
        PasteboardItem m_item;
        InMemoryPasteboard &m_pasteboard;
    };
};

class ClipboardCaptureWorkerTest : public ::testing::Test {
protected:
    QFuture<std::optional<ClipboardItem>> capture(std::int64_t limit = 1024)
    {
        return captureOf(pasteboard.changeCount(), limit);
    }
    QFuture<std::optional<ClipboardItem>> captureOf(std::int64_t changeCount,
                                                    std::int64_t limit = 1024)
    {
        return worker.capture(changeCount, policyWithLimit(limit), QStringLiteral("Editor"),
                              QStringLiteral("org.gnome.gedit"), std::nullopt);
    }

    static void waitFor(const QFuture<std::optional<ClipboardItem>> &future)
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return future.isFinished(); }));
    }

    InMemoryPasteboard pasteboard;
    ManualClock clock;
    ClipboardCaptureWorker worker{pasteboard, clock};
};

TEST_F(ClipboardCaptureWorkerTest, CaptureDatedWhenItWasAskedFor)
{
    pasteboard.copyStringFromOtherApplication(QStringLiteral("Grüße"));
    const Date askedAt = clock.now();
    QFuture<std::optional<ClipboardItem>> future = capture();
    clock.advance(30);
    waitFor(future);
    const std::optional<ClipboardItem> item = future.result();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("Grüße"));
    EXPECT_EQ(item->createdAt(), askedAt);
    EXPECT_EQ(item->sourceApplicationBundleIdentifier(), QStringLiteral("org.gnome.gedit"));
}

TEST_F(ClipboardCaptureWorkerTest, ErrorsAndRefusalsComeBackAsTheCaptureGivesThem)
{
    pasteboard.copyStringFromOtherApplication(QString(20, u'x'));
    QFuture<std::optional<ClipboardItem>> future = capture(10);
    waitFor(future);
    try {
        future.result();
        ADD_FAILURE() << "the oversized copy was captured";
    } catch (const ClipboardCaptureError &error) {
        EXPECT_EQ(error, ClipboardCaptureError::representationTooLarge(PasteboardType::string, 20,
                                                                       10, true));
    }

    pasteboard.copyFromOtherApplication(QList<InMemoryPasteboard::ForeignItem>{});
    future = capture();
    waitFor(future);
    EXPECT_FALSE(future.result());
}

TEST_F(ClipboardCaptureWorkerTest, ACaptureIsDatedWhenItsChangeWasMade)
{
    pasteboard.dateChangesWith([this] { return clock.now(); });
    const Date copiedAt = clock.now();
    pasteboard.copyStringFromOtherApplication(QStringLiteral("copied"));
    clock.advance(0.8); // the change was told late, on a loaded machine
    QFuture<std::optional<ClipboardItem>> future = capture();
    waitFor(future);
    ASSERT_TRUE(future.result());
    EXPECT_EQ(future.result()->createdAt(), copiedAt);
    EXPECT_EQ(future.result()->lastCopiedAt(), copiedAt);
}

TEST_F(ClipboardCaptureWorkerTest, EachChangeIsCapturedOnceAndOnlyAsItself)
{
    pasteboard.copyStringFromOtherApplication(QStringLiteral("older"));
    const std::int64_t older = pasteboard.changeCount();
    pasteboard.holdReads();
    QFuture<std::optional<ClipboardItem>> olderCapture = captureOf(older);
    ASSERT_TRUE(pasteboard.waitForHeldRead());
    // Replaced before it could be read: its capture finds the newer copy and leaves it to the
    // capture of that change.
    pasteboard.copyStringFromOtherApplication(QStringLiteral("newer"));
    pasteboard.releaseReads();
    QFuture<std::optional<ClipboardItem>> newerCapture = capture();
    QFuture<std::optional<ClipboardItem>> toldAgain = capture();
    waitFor(toldAgain);
    EXPECT_TRUE(olderCapture.isCanceled());
    ASSERT_TRUE(newerCapture.isFinished() && !newerCapture.isCanceled());
    EXPECT_EQ(newerCapture.result()->title(), QStringLiteral("newer"));
    EXPECT_TRUE(toldAgain.isCanceled());
}

TEST(ClipboardCaptureWorkerReplacedTest, ACopyReadBeforeItWasReplacedIsKept)
{
    ReplacedRightAfterAnswering pasteboard;
    ManualClock clock;
    ClipboardCaptureWorker worker(pasteboard, clock);
    const std::int64_t changeCount = pasteboard.copyStringFromOtherApplication(u"older"_qs);
    QFuture<std::optional<ClipboardItem>> future = worker.capture(
        changeCount, policyWithLimit(1024), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(test::processEventsUntil([&] { return future.isFinished(); }));
    ASSERT_FALSE(future.isCanceled());
    ASSERT_TRUE(future.result());
    EXPECT_EQ(future.result()->title(), u"older"_qs);
    EXPECT_GT(pasteboard.changeCount(), changeCount);
}

TEST_F(ClipboardCaptureWorkerTest, AClipboardThatChangedDuringTheReadGivesNoResult)
{
    pasteboard.copyStringFromOtherApplication(QStringLiteral("foreign"));
    pasteboard.holdReads();
    QFuture<std::optional<ClipboardItem>> future = capture();
    ASSERT_TRUE(pasteboard.waitForHeldRead());
    // Our own write lands while the slow owner is being read: what the read finds is ours.
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("own"), PasteboardType::string));
    pasteboard.releaseReads();
    waitFor(future);
    EXPECT_TRUE(future.isCanceled());
}

} // namespace

} // namespace pellora
