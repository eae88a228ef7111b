// The order of a start: the launch work, the gate of the actions, the interface a step at a
// time with the calls served between, and a later copy's request to show the picker.
#include "app/LaunchSequence.h"
#include "app/SingleInstance.h"
#include "automation/CallGate.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDBusConnection>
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
