// The order of a start: the launch work, the gate of the actions, the interface a step at a
// time with the calls served between, a later copy's request to show the picker, and the work
// done in the idle time after it all.
#include "app/LaunchSequence.h"
#include "app/SingleInstance.h"
#include "automation/CallGate.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace pellora {
namespace {

using Log = std::vector<std::string>;

// Calls that came in and wait: the launch sees them as the service's gate would show them.
class HeldCalls final : public CallGate {
public:
    explicit HeldCalls(Log &log)
        : m_log(log)
    {
    }

    bool hasCallsToServe() const override { return m_waiting > 0; }
    void whenCallsServed(std::function<void()> then) override
    {
        if (m_waiting == 0)
            then();
        else
            m_whenServed.push_back(std::move(then));
    }
    void startServing() override { m_log.push_back("serve"); }

    void callComesIn() { ++m_waiting; }
    void serveAll()
    {
        m_waiting = 0;
        for (const auto &then : std::exchange(m_whenServed, {}))
            then();
    }

private:
    Log &m_log;
    int m_waiting = 0;
    std::vector<std::function<void()>> m_whenServed;
};

// A bus name over no bus: a request to show made here is the one a later copy makes.
std::unique_ptr<SingleInstance> nameOverNoBus()
{
    const QDBusConnection none(QStringLiteral("pellora-launch-test-no-bus"));
    return std::make_unique<SingleInstance>(none, none);
}

class LaunchSequenceTest : public ::testing::Test {
protected:
    LaunchSequenceTest()
    {
        auto name = nameOverNoBus();
        instance = name.get();
        auto gate = std::make_unique<HeldCalls>(log);
        calls = gate.get();
        launch = std::make_unique<LaunchSequence>(std::move(name), std::move(gate));
    }

    LaunchSequence::Steps steps(bool launchWorkSucceeds = true)
    {
        return {[this, launchWorkSucceeds] {
                    log.push_back("launch work");
                    return launchWorkSucceeds;
                },
                {[this] { log.push_back("step 1"); }, [this] { log.push_back("step 2"); },
                 [this] { log.push_back("step 3"); }},
                [this] { log.push_back("show"); }};
    }

    static void settle() { QCoreApplication::processEvents(); }

    // The idle work asked for once, logging its two pieces; the second ends the loop of
    // runUntilIdleWorkDone.
    LaunchSequence::Steps stepsWithIdleWork()
    {
        LaunchSequence::Steps withIdleWork = steps();
        withIdleWork.whenIdle = [this] {
            log.push_back("idle work asked for");
            return std::vector<std::function<void()>>{
                [this] {
                    log.push_back("idle 1");
                    // Something that arrives while a piece runs goes before the next piece.
                    QTimer::singleShot(0, [this] { log.push_back("arrived meanwhile"); });
                },
                [this] { log.push_back("idle 2"); }};
        };
        withIdleWork.busy = [this] { return busy; };
        return withIdleWork;
    }

    // Runs the event loop as the application does (it waits for events when it has none)
    // until the idle work is done, two seconds at most.
    void runUntilIdleWorkDone()
    {
        QEventLoop loop;
        QTimer check;
        QDeadlineTimer deadline(2000);
        check.callOnTimeout([&] {
            if (log.back() == "idle 2" || deadline.hasExpired())
                loop.quit();
        });
        check.start(5);
        loop.exec();
    }

    bool busy = false;

    Log log;
    SingleInstance *instance = nullptr;
    HeldCalls *calls = nullptr;
    std::unique_ptr<LaunchSequence> launch;
};

TEST_F(LaunchSequenceTest, TheGateOpensAfterTheLaunchWorkAndTheInterfaceFollowsAtOnceWithoutCalls)
{
    ASSERT_TRUE(launch->run(steps()));
    EXPECT_EQ(log, (Log{"launch work", "serve", "step 1", "step 2", "step 3"}));
    // The picker is shown to a later copy once the interface is whole, from the event loop.
    instance->Activate();
    EXPECT_EQ(log.back(), "step 3");
    ASSERT_TRUE(test::processEventsUntil([&] { return log.back() == "show"; }));
}

TEST_F(LaunchSequenceTest, ACopyThatMustEndRunsNothingAfterItsLaunchWorkAndKeepsTheGateShut)
{
    calls->callComesIn();
    instance->Activate();
    EXPECT_FALSE(launch->run(steps(false)));
    settle();
    EXPECT_EQ(log, (Log{"launch work"}));
}

TEST_F(LaunchSequenceTest, AStepWaitsForTheCallsThatCameInAndGoesOnFromTheEventLoop)
{
    // A call in before the interface, and another that comes in while the first step runs.
    calls->callComesIn();
    auto withCallDuringFirstStep = steps();
    withCallDuringFirstStep.interface[0] = [this] {
        log.push_back("step 1");
        calls->callComesIn();
    };
    // A later copy asks for the picker before there is one.
    instance->Activate();
    ASSERT_TRUE(launch->run(std::move(withCallDuringFirstStep)));
    settle();
    EXPECT_EQ(log, (Log{"launch work", "serve"}));

    calls->serveAll();
    EXPECT_EQ(log, (Log{"launch work", "serve"})) << "resumed inside the call just served";
    ASSERT_TRUE(test::processEventsUntil([&] { return log.back() == "step 1"; }));
    settle();
    EXPECT_EQ(log.back(), "step 1");

    calls->serveAll();
    ASSERT_TRUE(test::processEventsUntil([&] { return log.back() == "show"; }));
    EXPECT_EQ(log, (Log{"launch work", "serve", "step 1", "step 2", "step 3", "show"}));
}

TEST_F(LaunchSequenceTest, TheIdleWorkComesAfterTheWholeStartAPieceAtATimeFromTheEventLoop)
{
    ASSERT_TRUE(launch->run(stepsWithIdleWork()));
    // The start has answered and returned before any of it runs.
    EXPECT_EQ(log, (Log{"launch work", "serve", "step 1", "step 2", "step 3",
                        "idle work asked for"}));
    runUntilIdleWorkDone();
    EXPECT_EQ(log, (Log{"launch work", "serve", "step 1", "step 2", "step 3",
                        "idle work asked for", "idle 1", "arrived meanwhile", "idle 2"}));
}

TEST_F(LaunchSequenceTest, TheIdleWorkWaitsWhileACallWaits)
{
    // A call that comes in during the last step: the interface goes on, the idle work waits.
    auto held = stepsWithIdleWork();
    held.interface[2] = [this] {
        log.push_back("step 3");
        calls->callComesIn();
    };
    // Answered once the loop has gone round a while: a piece would have run by then.
    QTimer::singleShot(50, [this] {
        log.push_back("call answered");
        calls->serveAll();
    });
    ASSERT_TRUE(launch->run(std::move(held)));
    runUntilIdleWorkDone();
    EXPECT_EQ(log, (Log{"launch work", "serve", "step 1", "step 2", "step 3",
                        "idle work asked for", "call answered", "idle 1", "arrived meanwhile",
                        "idle 2"}));
}

TEST_F(LaunchSequenceTest, TheIdleWorkWaitsWhileACopyIsBeingTaken)
{
    busy = true;
    ASSERT_TRUE(launch->run(stepsWithIdleWork()));
    QTimer::singleShot(50, [this] {
        log.push_back("copy taken");
        busy = false;
    });
    runUntilIdleWorkDone();
    EXPECT_EQ(log, (Log{"launch work", "serve", "step 1", "step 2", "step 3",
                        "idle work asked for", "copy taken", "idle 1", "arrived meanwhile",
                        "idle 2"}));
}

TEST_F(LaunchSequenceTest, NoIdleWorkRunsOnceTheProgramEnds)
{
    ASSERT_TRUE(launch->run(stepsWithIdleWork()));
    launch->endServing();
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(log.back(), "idle work asked for");
}

TEST(LaunchSequenceWithoutNameTest, TheActionsAreNotServedWithoutTheBusName)
{
    Log log;
    auto gate = std::make_unique<HeldCalls>(log);
    gate->callComesIn();
    LaunchSequence launch(nullptr, std::move(gate));
    ASSERT_TRUE(launch.run(
        {[] { return true; }, {[&] { log.push_back("step"); }}, [&] { log.push_back("show"); }}));
    EXPECT_EQ(log, (Log{"step"}));
}

} // namespace
} // namespace pellora
