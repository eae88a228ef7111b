#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace pellora {

// The owner changes of a selection, in the order one X connection was told of them, each with
// its event's serial: the sequence number of the last request of that connection that the
// server had handled when it made the change. A request of ours was therefore handled after
// every change whose serial is below the request's sequence number and before every other:
// which owner a request reached, and whether that owner lost the selection before it could
// answer, is known as soon as anything the server generated after handling the request has
// arrived (an owner's answer included), whatever the timing on either side.
class X11OwnerChanges {
public:
    struct Change {
        // 1 for the first change recorded, 2 for the next, and so on.
        std::uint64_t number = 0;
        unsigned long eventSerial = 0;
        // The new owner window; 0 where the selection was left without owner.
        unsigned long owner = 0;
        // The server's time when it reported the change, never earlier than the time the owner
        // gave with its ownership: a request meant for this ownership names it, as a request
        // names the time of the event that prompted it, and an owner that took the selection
        // later may refuse it.
        unsigned long time = 0;
        // The owner left (its window was destroyed or its client closed) rather than handing
        // the selection over.
        bool ownerLeft = false;
    };

    // Records the next change (its number is set here) and returns its number.
    std::uint64_t record(Change change);

    // The number of the latest change recorded; 0 before the first.
    std::uint64_t latest() const { return m_latest; }
    // The latest change, if one was recorded.
    std::optional<Change> latestChange() const;
    // The change with this number, while it is among those kept.
    std::optional<Change> change(std::uint64_t number) const;

    // The number of the change in effect when the server handled the request with this sequence
    // number (0 where no change was recorded before it).
    std::uint64_t inEffectAt(unsigned long requestSequence) const;
    // The first change the server made after handling the request with this sequence number.
    std::optional<Change> firstAfter(unsigned long requestSequence) const;

    // The latest change that gave the selection an owner, where every change after it left
    // the selection without one.
    std::optional<Change> lastOwnerSinceLeft() const;

private:
    // No request waits on more changes than a busy desktop makes in its deadline.
    static constexpr std::size_t kept = 256;

    std::deque<Change> m_recent;
    std::uint64_t m_latest = 0;
};

} // namespace pellora
