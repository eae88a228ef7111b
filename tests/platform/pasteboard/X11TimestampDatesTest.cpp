// Dates for the X server's timestamps: they keep the server's order and spacing however late
// each event is read, and stay in order when the wall clock is set.
#include "platform/pasteboard/X11TimestampDates.h"

#include <gtest/gtest.h>
#include <vector>

namespace pellora {
namespace {

struct Observation {
    unsigned long serverTime;
    double observedAt; // seconds since the reference date
    double expected;
};

struct TimestampCase {
    const char *name;
    std::vector<Observation> events;
};

class X11TimestampDatesTest : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(X11TimestampDatesTest, DatesFollowTheServersStamps)
{
    X11TimestampDates dates;
    for (const Observation &event : GetParam().events) {
        EXPECT_NEAR(
            dates.dateOf(event.serverTime, Date{event.observedAt}).secondsSinceReferenceDate,
            event.expected, 1e-9)
            << "stamp " << event.serverTime;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, X11TimestampDatesTest,
    ::testing::Values(
        // A loaded reader reads each event late by another amount: the dates keep the
        // server's spacing.
        TimestampCase{"ReadLateByVaryingDelays",
                      {{1000, 100.0, 100.0}, {1021, 100.08, 100.021}, {1030, 100.031, 100.030}}},
        // An earlier event read with less delay than the first corrects the anchor: no date
        // comes after the moment its event was read.
        TimestampCase{"AnchorReadLate", {{5000, 50.2, 50.2}, {5100, 50.25, 50.25}}},
        // Changes in the same millisecond keep their order, a microsecond apart.
        TimestampCase{"SameMillisecond",
                      {{700, 10.0, 10.0}, {700, 10.0, 10.000001}, {700, 10.01, 10.000002}}},
        // The server's 32-bit clock wraps.
        TimestampCase{"ServerClockWraps", {{4294967290UL, 20.0, 20.0}, {4, 20.02, 20.010}}},
        // The wall clock was set back: the dates start again from it, still after the last.
        TimestampCase{
            "WallClockSetBack",
            {{100, 1000.0, 1000.0}, {200, 900.0, 1000.000001}, {300, 900.1, 1000.000002}}},
        // The machine slept an hour (the server's clock stood still): dates start from the
        // wall clock again.
        TimestampCase{"MachineSlept",
                      {{100, 1000.0, 1000.0}, {200, 4600.1, 4600.1}, {250, 4600.2, 4600.15}}}),
    [](const ::testing::TestParamInfo<TimestampCase> &info) { return info.param.name; });

} // namespace
} // namespace pellora
