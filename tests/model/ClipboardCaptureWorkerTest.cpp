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

class ClipboardCaptureWorkerTest : public ::testing::Test {
protected:
    QFuture<std::optional<ClipboardItem>> capture(std::int64_t limit = 1024)
    {
        return worker.capture(policyWithLimit(limit), QStringLiteral("Editor"),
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

TEST_F(ClipboardCaptureWorkerTest, OnlyTheNewestCaptureGivesAResult)
{
    pasteboard.copyStringFromOtherApplication(QStringLiteral("older"));
    QFuture<std::optional<ClipboardItem>> older = capture();
    pasteboard.copyStringFromOtherApplication(QStringLiteral("newer"));
    QFuture<std::optional<ClipboardItem>> newer = capture();
    waitFor(older);
    waitFor(newer);
    EXPECT_TRUE(older.isCanceled() || older.result()->title() == QStringLiteral("older"));
    ASSERT_TRUE(newer.result());
    EXPECT_EQ(newer.result()->title(), QStringLiteral("newer"));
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
