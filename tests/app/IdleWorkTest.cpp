// Idle work runs when the loop has nothing else to do, on the loop the program gets on a
// desktop (glib's), which says it is about to wait even with events pending.
#include "app/IdleWork.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellora {
namespace {

using Log = std::vector<std::string>;

// Runs the event loop as the application does (it waits for events when it has none) until
// `done`, two seconds at most.
void runLoopUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    const QDeadlineTimer deadline(2000);
    check.callOnTimeout([&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start(5);
    loop.exec();
}

// Calls that come one after the other, each handled before the next arrives, as a script's
// calls or a burst of copies do: the loop is never idle until the last.
class CallsInARow {
public:
    CallsInARow(Log &log, int count)
        : m_log(log)
        , m_left(count)
    {
    }
    void next()
    {
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                m_log.push_back("call");
                if (--m_left > 0)
                    next();
            },
            Qt::QueuedConnection);
    }

private:
    Log &m_log;
    int m_left;
};

TEST(IdleWorkTest, RunsOnTheDesktopsLoop)
{
    EXPECT_TRUE(QThread::currentThread()->eventDispatcher()->inherits("QEventDispatcherGlib"));
}

TEST(IdleWorkTest, APieceWaitsForCallsThatKeepComingAndRunsBetweenPieces)
{
    Log log;
    CallsInARow calls(log, 200);
    CallsInARow callsDuringAPiece(log, 50);
    IdleWork work({[&] {
                       log.push_back("piece 1");
                       // Calls that start while a piece runs are all handled before the next.
                       callsDuringAPiece.next();
                   },
                   [&] { log.push_back("piece 2"); }},
                  {});
    work.start();
    calls.next();
    runLoopUntil([&] { return work.isDone(); });

    Log expected(200, "call");
    expected.push_back("piece 1");
    expected.insert(expected.end(), 50, "call");
    expected.push_back("piece 2");
    EXPECT_EQ(log, expected);
}

TEST(IdleWorkTest, NothingRunsOnceTheWorkIsGone)
{
    bool ran = false;
    {
        IdleWork work({[&] { ran = true; }}, {});
        work.start();
    }
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace pellora
