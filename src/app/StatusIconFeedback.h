#pragma once

#include "platform/clock/Scheduler.h"

#include <QString>
#include <functional>
#include <optional>

namespace pellora {

// The "Clip saved" feedback of the status icon, played each time a new clip is stored. In full
// motion an amber trail runs along the paper clip in 33 frames of 16 ms, then the saved image
// shows for 0.12 s; with reduced motion the saved image shows for 0.24 s and, in accessibility
// mode, "Clip saved" is announced. Then the icon returns to its present state. The feedback
// only says what to show; the shell draws it. A new feedback cancels the one that plays: the
// cancelled one shows nothing more and does not restore the icon. Main thread only.
class StatusIconFeedback {
public:
    static constexpr double frameInterval = 0.016;
    static constexpr int trailFrameCount = 33; // progress 0, 1/32 ... 1
    static constexpr double savedHold = 0.12;
    static constexpr double reducedMotionHold = 0.24;
    static constexpr int announcementPriority = 50;

    struct Frame {
        enum class Kind { trail, saved, resting };
        Kind kind = Kind::trail;
        double progress = 0; // trail frames only
        bool operator==(const Frame &) const = default;
    };
    using FrameSink = std::function<void(const Frame &)>;
    using Announcer = std::function<void(const QString &text, int priority)>;

    StatusIconFeedback(Scheduler &scheduler, FrameSink showFrame, Announcer announce);
    ~StatusIconFeedback();
    StatusIconFeedback(const StatusIconFeedback &) = delete;
    StatusIconFeedback &operator=(const StatusIconFeedback &) = delete;

    // Motion is reduced in accessibility mode, or when the desktop asks for reduced motion.
    void play(bool accessibilityMode, bool desktopReducesMotion);
    void cancel();
    bool isPlaying() const { return m_pending.has_value(); }

private:
    void showTrailFrame(int index);
    void showSavedThenRest(double hold);
    void after(double seconds, std::function<void()> step);

    Scheduler &m_scheduler;
    FrameSink m_showFrame;
    Announcer m_announce;
    std::optional<Scheduler::TaskId> m_pending;
};

} // namespace pellora
