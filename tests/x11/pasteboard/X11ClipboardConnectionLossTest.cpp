// The clipboard connection works on a thread of its own. When its X server goes away, Xlib would
// end the whole process from that thread; instead the loss is told there, the process goes on,
// and every later call on the connection fails at once.
#include "platform/pasteboard/X11ClipboardConnection.h"
#include "platform/xconnection/X11ConnectionLoss.h"
#include "support/EventLoop.h"
#include "support/PrivateSession.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace pellora {
namespace {

std::atomic<int> losses{0};
std::atomic<bool> toldOnTheTestThread{false};
std::thread::id testThread;

void countLoss()
{
    ++losses;
    if (std::this_thread::get_id() == testThread)
        toldOnTheTestThread = true;
}

TEST(X11ClipboardConnectionLossTest, AServerGoneIsToldOnTheConnectionsThreadAndEndsNothing)
{
    test::PrivateSession session(test::PrivateSession::Parts::server);
    ASSERT_TRUE(session.isValid());
    testThread = std::this_thread::get_id();
    X11ConnectionLoss::setHandler(&countLoss);
    const QByteArray sessionDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", session.display().toLocal8Bit());
    X11ClipboardConnection connection;
    qputenv("DISPLAY", sessionDisplay);
    ASSERT_TRUE(connection.isAvailable());
    const QList<PasteboardEntry> text{{QStringLiteral("text/plain"), "before the logout"}};
    ASSERT_TRUE(connection.own(text));

    ASSERT_TRUE(session.endServer());

    // The connection's thread reads its socket as soon as the server has gone.
    EXPECT_TRUE(test::processEventsUntil([] { return losses.load() > 0; }, 10));
    EXPECT_FALSE(toldOnTheTestThread);
    QElapsedTimer calls;
    calls.start();
    EXPECT_FALSE(connection.own(text));
    EXPECT_EQ(connection.owner(), 0u);
    EXPECT_LT(calls.elapsed(), 1000) << "calls on a lost connection wait for nothing";
    X11ConnectionLoss::setHandler(nullptr);
}

} // namespace
} // namespace pellora
