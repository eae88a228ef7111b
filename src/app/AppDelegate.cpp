#include "app/AppDelegate.h"

#include "platform/defaults/DefaultsStore.h"
#include "platform/pasteboard/Pasteboard.h"
#include "services/AnalyticsEvent.h"
#include "services/PelloraAnalytics.h"

namespace pellora {

AppDelegate::AppDelegate(RunModes modes, Pasteboard &pasteboard, Scheduler &scheduler,
                         DefaultsStore &defaults, PelloraAnalytics *analytics,
                         SingleInstanceCheck enforceSingleInstance, QObject *parent)
    : QObject(parent)
    , m_modes(std::move(modes))
    , m_pasteboard(pasteboard)
    , m_scheduler(scheduler)
    , m_defaults(defaults)
    , m_analytics(analytics)
    , m_enforceSingleInstance(std::move(enforceSingleInstance))
{
}

AppDelegate::~AppDelegate()
{
    stopWatching();
}

void AppDelegate::stopWatching()
{
    if (m_pollTask || m_toldCheck)
        m_pasteboard.setChangeListener({});
    for (std::optional<Scheduler::TaskId> *task : {&m_pollTask, &m_toldCheck}) {
        if (*task)
            m_scheduler.cancel(**task);
        task->reset();
    }
}

bool AppDelegate::applicationDidFinishLaunching()
{
    if (!m_modes.isTestRun && m_enforceSingleInstance && !m_enforceSingleInstance())
        return false;
    if (m_modes.isTestRun)
        return true;
    if (m_analytics) {
        const bool consent = m_defaults.boolValue(PelloraAnalytics::consentKey).value_or(false);
        m_analytics->configureAnalytics(consent);
    }
    // The application icon comes from the installed desktop entry and icon theme.
    m_lastChangeCount = m_pasteboard.changeCount();
    schedulePoll();
    m_pasteboard.setChangeListener([this] { pasteboardToldOfChange(); });
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    if (m_analytics)
        m_analytics->logAnalyticsEvent(AnalyticsEvent::appLifecycle,
                                       {{QStringLiteral("action"), QStringLiteral("terminated")}});
    stopWatching();
}

void AppDelegate::schedulePoll()
{
    m_pollTask = m_scheduler.schedule(pollInterval, [this] {
        m_pollTask.reset();
        checkPasteboardNow();
        schedulePoll();
    });
}

void AppDelegate::pasteboardToldOfChange()
{
    if (m_toldCheck)
        return;
    m_toldCheck = m_scheduler.schedule(0.0, [this] {
        m_toldCheck.reset();
        checkPasteboardNow();
    });
}

void AppDelegate::checkPasteboardNow()
{
    const std::int64_t count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    m_lastChangeCount = count;
    Q_EMIT pasteboardDidChange();
}

} // namespace pellora
