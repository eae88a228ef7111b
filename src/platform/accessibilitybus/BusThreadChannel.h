#pragma once

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace pellora {

// What a bus connection's own thread shares with the object on the main thread that gives it
// work. It outlives whichever of the two goes first, so that the thread is never waited for.
struct BusThreadChannel {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // The open connection's socket, for the owner's end to cut a wait on it short; -1 when none.
    int busSocket = -1;

    // The owner's end: `forgetOwner` runs under the lock, so that nothing reaches the owner
    // after it, and a wait of the thread's on the bus ends at once.
    template <typename ForgetOwner>
    void stop(ForgetOwner forgetOwner)
    {
        {
            const std::lock_guard lock(mutex);
            forgetOwner();
            stopping = true;
            DeadlineBusConnection::interrupt(busSocket);
        }
        wake.notify_all();
    }
};

// Runs `worker` on a thread of its own, which holds what it uses; nothing waits for it to end.
template <typename Worker>
void runOnItsOwnThread(std::shared_ptr<Worker> worker)
{
    std::thread([worker = std::move(worker)] { worker->run(); }).detach();
}

} // namespace pellora
