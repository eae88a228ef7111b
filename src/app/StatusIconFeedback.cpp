#include "app/StatusIconFeedback.h"

#include "app/StatusIconState.h"

namespace pellora {

StatusIconFeedback::StatusIconFeedback(Scheduler &scheduler, FrameSink showFrame,
                                       Announcer announce)
    : m_scheduler(scheduler)
    , m_showFrame(std::move(showFrame))
    , m_announce(std::move(announce))
{
}

StatusIconFeedback::~StatusIconFeedback()
{
    cancel();
}

void StatusIconFeedback::play(bool accessibilityMode, bool desktopReducesMotion)
{
    cancel();
    if (accessibilityMode || desktopReducesMotion) {
        m_showFrame({Frame::Kind::saved});
        if (accessibilityMode)
            m_announce(StatusIconText::clipSaved.toString(), announcementPriority);
        after(reducedMotionHold, [this] { m_showFrame({Frame::Kind::resting}); });
        return;
    }
    showTrailFrame(0);
}

void StatusIconFeedback::cancel()
{
    if (m_pending)
        m_scheduler.cancel(*m_pending);
    m_pending.reset();
}

void StatusIconFeedback::showTrailFrame(int index)
{
    m_showFrame({Frame::Kind::trail, static_cast<double>(index) / (trailFrameCount - 1)});
    if (index + 1 < trailFrameCount)
        after(frameInterval, [this, index] { showTrailFrame(index + 1); });
    else
        after(frameInterval, [this] { showSavedThenRest(savedHold); });
}

void StatusIconFeedback::showSavedThenRest(double hold)
{
    m_showFrame({Frame::Kind::saved});
    after(hold, [this] { m_showFrame({Frame::Kind::resting}); });
}

void StatusIconFeedback::after(double seconds, std::function<void()> step)
{
    m_pending = m_scheduler.schedule(seconds, [this, step = std::move(step)] {
        m_pending.reset();
        step();
    });
}

} // namespace pellora
