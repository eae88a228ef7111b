#include "viewmodel/ViewModel.h"

#include "platform/defaults/DefaultsStore.h"
#include "platform/json/Json.h"
#include "platform/text/Collation.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/ExclusionList.h"
#include "viewmodel/PrivacyTexts.h"

#include <QLocale>
#include <algorithm>

namespace pellora {

namespace {

constexpr double fifteenMinutes = 900;
constexpr double oneHour = 3600;
constexpr double ignoreNextCopyWindow = 600;

QVariantMap privacyAction(const QString &action)
{
    return {{QStringLiteral("action"), action}};
}

} // namespace

ClipboardPrivacyStatus ViewModel::privacyStatus() const
{
    if (!m_isMonitoringEnabled)
        return ClipboardPrivacyStatus::monitoringDisabled();
    if (m_isPausedIndefinitely)
        return ClipboardPrivacyStatus::pausedIndefinitely();
    if (m_pauseUntil && *m_pauseUntil > now())
        return ClipboardPrivacyStatus::pausedUntil(*m_pauseUntil);
    return ClipboardPrivacyStatus::active();
}

QString ViewModel::privacyStatusText() const
{
    const ClipboardPrivacyStatus status = privacyStatus();
    switch (status.statusCase()) {
    case ClipboardPrivacyStatus::Case::active:
        return PrivacyTexts::monitoringActive.toString();
    case ClipboardPrivacyStatus::Case::monitoringDisabled:
        return PrivacyTexts::monitoringOff.toString();
    case ClipboardPrivacyStatus::Case::pausedIndefinitely:
        return PrivacyTexts::monitoringPaused.toString();
    case ClipboardPrivacyStatus::Case::pausedUntil:
        break;
    }
    const QTime end = status.pausedUntilDate()->toDateTime().toLocalTime().time();
    return PrivacyTexts::pausedUntilPrefix.toString() +
           QLocale().toString(end, QLocale::ShortFormat);
}

void ViewModel::refreshCapturePause(Date now)
{
    if (m_ignoreNextCopyDeadline && *m_ignoreNextCopyDeadline < now)
        setIgnoreNextCopyDeadline(std::nullopt);
    if (!m_isPausedIndefinitely && m_pauseUntil && *m_pauseUntil <= now) {
        setPauseUntil(std::nullopt);
        persistCapturePause();
    }
    Q_EMIT objectWillChange();
}

void ViewModel::pauseCapture(CapturePauseChoice choice, Date now)
{
    switch (choice) {
    case CapturePauseChoice::fifteenMinutes:
        setPauseUntil(now.adding(fifteenMinutes));
        setIsPausedIndefinitely(false);
        break;
    case CapturePauseChoice::oneHour:
        setPauseUntil(now.adding(oneHour));
        setIsPausedIndefinitely(false);
        break;
    case CapturePauseChoice::indefinitely:
        setPauseUntil(std::nullopt);
        setIsPausedIndefinitely(true);
        break;
    }
    persistCapturePause();
    Q_EMIT objectWillChange();
    QVariantMap parameters = privacyAction(QStringLiteral("capture_paused"));
    parameters.insert(QStringLiteral("duration"), capturePauseChoiceRawValue(choice));
    sendEvent(AnalyticsEvent::privacyAction, parameters);
}

void ViewModel::resumeCapture()
{
    setPauseUntil(std::nullopt);
    setIsPausedIndefinitely(false);
    persistCapturePause();
    Q_EMIT objectWillChange();
    sendEvent(AnalyticsEvent::privacyAction, privacyAction(QStringLiteral("capture_resumed")));
}

void ViewModel::persistCapturePause()
{
    const UserDefaultsKeys &keys = m_userDefaultsKeys;
    if (m_pauseUntil)
        m_defaults.setDate(keys.pauseUntil, *m_pauseUntil);
    else
        m_defaults.remove(keys.pauseUntil);
    m_defaults.setBool(keys.isPausedIndefinitely, m_isPausedIndefinitely);
}

void ViewModel::ignoreNextCopy(Date now)
{
    setIgnoreNextCopyDeadline(now.adding(ignoreNextCopyWindow));
    sendEvent(AnalyticsEvent::privacyAction, privacyAction(QStringLiteral("ignore_next_copy")));
}

void ViewModel::toggleIgnoreNextCopy(Date now)
{
    if (m_ignoreNextCopyDeadline && *m_ignoreNextCopyDeadline >= now) {
        setIgnoreNextCopyDeadline(std::nullopt);
        sendEvent(AnalyticsEvent::privacyAction,
                  privacyAction(QStringLiteral("ignore_next_copy_cancelled")));
        return;
    }
    ignoreNextCopy(now);
}

bool ViewModel::consumeIgnoreNextCopy(Date now)
{
    if (!m_ignoreNextCopyDeadline)
        return false;
    const bool stillOpen = *m_ignoreNextCopyDeadline >= now;
    setIgnoreNextCopyDeadline(std::nullopt);
    return stillOpen;
}

void ViewModel::addExcludedApplication(const QString &bundleIdentifier, const QString &name,
                                       const QString &applicationPath)
{
    if (ExclusionList::contains(m_excludedApplications, bundleIdentifier))
        return;
    QList<ExcludedApplication> applications = m_excludedApplications;
    applications.append(ExcludedApplication{.bundleIdentifier = bundleIdentifier,
                                            .name = name,
                                            .applicationURLPath = applicationPath,
                                            .isDefault = false});
    const QLocale locale;
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const ExcludedApplication &a, const ExcludedApplication &b) {
                         return text::localizedCaseInsensitiveCompare(a.name, b.name, locale) < 0;
                     });
    setExcludedApplications(std::move(applications));
    saveExcludedApplications();
    sendEvent(AnalyticsEvent::privacyAction,
              ExclusionList::changeParameters(QStringLiteral("capture_exclusion_added"),
                                              m_excludedApplications.size()));
}

void ViewModel::removeExcludedApplication(const ExcludedApplication &application)
{
    setExcludedApplications(ExclusionList::without(m_excludedApplications, application.bundleIdentifier));
    saveExcludedApplications();
    QVariantMap parameters = ExclusionList::changeParameters(
        QStringLiteral("capture_exclusion_removed"), m_excludedApplications.size());
    parameters.insert(QStringLiteral("was_default"), application.isDefault);
    sendEvent(AnalyticsEvent::privacyAction, parameters);
}

void ViewModel::chooseExcludedApplication(const QString &desktopFilePath)
{
    const std::optional<ExcludedApplication> application =
        ExclusionList::applicationFromDesktopFile(desktopFilePath);
    if (!application) {
        setPersistenceError(PrivacyTexts::invalidApplication.toString());
        return;
    }
    addExcludedApplication(application->bundleIdentifier, application->name,
                           application->applicationURLPath.value_or(desktopFilePath));
}

void ViewModel::saveExcludedApplications()
{
    try {
        m_defaults.setBytes(
            m_userDefaultsKeys.excludedApplications,
            json::writeJson(ExcludedApplication::listToJson(m_excludedApplications)));
    } catch (const std::exception &error) {
        setPersistenceError(PrivacyTexts::exclusionsSaveFailedPrefix.toString() +
                            describeError(error));
    }
}

void ViewModel::openPrivacyGuide()
{
    setIsOnboardingPresented(true);
    sendEvent(AnalyticsEvent::pickerSession,
              privacyAction(QStringLiteral("privacy_guide_opened")));
}

} // namespace pellora
