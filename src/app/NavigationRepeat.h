#pragma once

#include "platform/clock/Scheduler.h"
#include "platform/keyboard/KeyState.h"

#include <functional>
#include <optional>

namespace pellora {

// The repeat of a held Up or Down key in the picker. Hot keys never repeat by themselves, so
// after a press the shell starts this: once the desktop's repeat delay has passed it takes one
// step, and another after each repeat interval (read again before each wait), for as long as
// the key is down and the caller still wants it (the picker is open, a hold-opened picker's
// trigger key is held). At most one repeat runs: starting one replaces the last. Main thread
// only; the scheduler and the key state must outlive it.
class NavigationRepeat {
public:
    using Condition = std::function<bool()>;
    using Step = std::function<void()>;

    NavigationRepeat(Scheduler &scheduler, KeyState &keys);
    ~NavigationRepeat();
    NavigationRepeat(const NavigationRepeat &) = delete;
    NavigationRepeat &operator=(const NavigationRepeat &) = delete;

    void start(quint32 keyCode, Condition stillWanted, Step step);
    void cancel();
    bool isRunning() const { return m_pending.has_value(); }

private:
    void stepIfStillHeld(quint32 keyCode);

    Scheduler &m_scheduler;
    KeyState &m_keys;
    Condition m_stillWanted;
    Step m_step;
    std::optional<Scheduler::TaskId> m_pending;
};

} // namespace pellora
