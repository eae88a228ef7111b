// Which owner change a request was handled under, from the serials of the changes' events:
// a change whose serial is below the request's sequence number came before it, any other
// after it, however the changes and the answer were timed.
#include "platform/pasteboard/X11OwnerChanges.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Change = X11OwnerChanges::Change;

// Owner 10 takes the selection (serial 100), owner 20 takes it (serial 105: the server had
// handled our requests up to 105), then owner 20 leaves (serial 105 again).
X11OwnerChanges threeChanges()
{
    X11OwnerChanges changes;
    changes.record(Change{.eventSerial = 100, .owner = 10, .time = 1000});
    changes.record(Change{.eventSerial = 105, .owner = 20, .time = 1002});
    changes.record(Change{.eventSerial = 105, .owner = 0, .time = 1002, .ownerLeft = true});
    return changes;
}

TEST(X11OwnerChangesTest, ARequestIsHandledUnderTheLastChangeBelowItsSequenceNumber)
{
    const X11OwnerChanges changes = threeChanges();
    EXPECT_EQ(changes.latest(), 3u);
    const struct {
        unsigned long request;
        std::uint64_t inEffect;
        std::optional<std::uint64_t> next;
    } cases[] = {
        {100, 0, 1},           // handled before the first change recorded
        {101, 1, 2},           // after the first: the second came after it
        {105, 1, 2},           // serial 105 means "up to 105 handled": the request was, after it
        {106, 3, std::nullopt} // after all of them
    };
    for (const auto &request : cases) {
        SCOPED_TRACE(request.request);
        EXPECT_EQ(changes.inEffectAt(request.request), request.inEffect);
        const std::optional<Change> next = changes.firstAfter(request.request);
        EXPECT_EQ(next ? std::optional(next->number) : std::nullopt, request.next);
    }
}

TEST(X11OwnerChangesTest, TheLastOwnerStandsUntilAnotherTakesTheSelection)
{
    X11OwnerChanges changes = threeChanges();
    ASSERT_TRUE(changes.lastOwnerSinceLeft());
    EXPECT_EQ(changes.lastOwnerSinceLeft()->number, 2u);
    EXPECT_EQ(changes.lastOwnerSinceLeft()->owner, 20u);
    EXPECT_EQ(changes.latestChange()->owner, 0u);

    changes.record(Change{.eventSerial = 110, .owner = 30, .time = 1010});
    EXPECT_EQ(changes.lastOwnerSinceLeft()->number, 4u);
    EXPECT_FALSE(X11OwnerChanges().lastOwnerSinceLeft());
    EXPECT_EQ(X11OwnerChanges().inEffectAt(1), 0u);
}

TEST(X11OwnerChangesTest, RequestsOlderThanTheChangesKeptCameBeforeThem)
{
    X11OwnerChanges changes;
    for (unsigned long serial = 1; serial <= 1000; ++serial)
        changes.record(Change{.eventSerial = serial * 10, .owner = serial});
    EXPECT_EQ(changes.inEffectAt(10001), 1000u);
    EXPECT_EQ(changes.inEffectAt(9995), 999u);
    // Long forgotten: handled before every change still known.
    const std::uint64_t oldest = changes.firstAfter(0)->number;
    EXPECT_EQ(changes.inEffectAt(5), oldest - 1);
    // A change is found by its number while it is kept.
    EXPECT_EQ(changes.change(oldest)->owner, oldest);
    EXPECT_EQ(changes.change(1000)->eventSerial, 10000u);
    EXPECT_FALSE(changes.change(oldest - 1));
    EXPECT_FALSE(changes.change(1001));
}

} // namespace
} // namespace pellora
