#include "settings/PrivacySettingsOperations.h"

#include "platform/text/Collation.h"
#include "platform/workspace/InstalledApplications.h"
#include "viewmodel/EcosystemTexts.h"
#include "viewmodel/ViewModel.h"

#include <QLocale>
#include <algorithm>

namespace pellora::PrivacySettingsOperations {

namespace {

constexpr double ignoreWindowSeconds = 600;

std::optional<double> pauseSeconds(CapturePauseChoice choice)
{
    switch (choice) {
    case CapturePauseChoice::fifteenMinutes:
        return 900;
    case CapturePauseChoice::oneHour:
        return 3600;
    case CapturePauseChoice::indefinitely:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

ClipboardPrivacyStatus privacyStatus(const ViewModel &viewModel, Date now)
{
    if (!viewModel.isMonitoringEnabled())
        return ClipboardPrivacyStatus::monitoringDisabled();
    if (viewModel.isPausedIndefinitely())
        return ClipboardPrivacyStatus::pausedIndefinitely();
    if (const std::optional<Date> &end = viewModel.pauseUntil(); end && now < *end)
        return ClipboardPrivacyStatus::pausedUntil(*end);
    return ClipboardPrivacyStatus::active();
}

QString privacyStatusText(const ViewModel &viewModel, Date now)
{
    const ClipboardPrivacyStatus status = privacyStatus(viewModel, now);
    switch (status.statusCase()) {
    case ClipboardPrivacyStatus::Case::active:
        return QStringLiteral("Clipboard monitoring is active");
    case ClipboardPrivacyStatus::Case::monitoringDisabled:
        return QStringLiteral("Clipboard monitoring is off");
    case ClipboardPrivacyStatus::Case::pausedIndefinitely:
        return QStringLiteral("Clipboard monitoring is paused");
    case ClipboardPrivacyStatus::Case::pausedUntil:
        break;
    }
    return QStringLiteral("Paused until ") +
           QLocale().toString(status.pausedUntilDate()->toDateTime().toLocalTime().time(),
                              QLocale::ShortFormat);
}

void pauseCapture(ViewModel &viewModel, CapturePauseChoice choice, Date now)
{
    const std::optional<double> seconds = pauseSeconds(choice);
    viewModel.setPauseUntil(seconds ? std::optional<Date>(now.adding(*seconds)) : std::nullopt);
    viewModel.setIsPausedIndefinitely(!seconds);
}

void resumeCapture(ViewModel &viewModel)
{
    viewModel.setPauseUntil(std::nullopt);
    viewModel.setIsPausedIndefinitely(false);
}

void toggleIgnoreNextCopy(ViewModel &viewModel, Date now)
{
    const std::optional<Date> &deadline = viewModel.ignoreNextCopyDeadline();
    if (deadline && !(*deadline < now)) {
        viewModel.setIgnoreNextCopyDeadline(std::nullopt);
        return;
    }
    viewModel.setIgnoreNextCopyDeadline(now.adding(ignoreWindowSeconds));
}

void chooseExcludedApplication(ViewModel &viewModel, const QString &desktopFilePath)
{
    const std::optional<InstalledApplication> application =
        InstalledApplications().readChosenFile(desktopFilePath);
    if (!application || application->desktopFileId.isEmpty()) {
        viewModel.setPersistenceError(SnippetExclusionTexts::invalidApplication.toString());
        return;
    }
    QList<ExcludedApplication> applications = viewModel.excludedApplications();
    if (std::any_of(applications.cbegin(), applications.cend(), [&](const auto &entry) {
            return entry.bundleIdentifier == application->desktopFileId;
        }))
        return;
    const DesktopEntry &entry = application->entry;
    applications.append(ExcludedApplication{
        .bundleIdentifier = application->desktopFileId,
        .name = entry.localizedName.isEmpty() ? entry.name : entry.localizedName,
        .applicationURLPath = application->path,
        .isDefault = false});
    std::stable_sort(applications.begin(), applications.end(), [](const auto &a, const auto &b) {
        return text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    viewModel.setExcludedApplications(std::move(applications));
}

void removeExcludedApplication(ViewModel &viewModel, const ExcludedApplication &application)
{
    QList<ExcludedApplication> applications = viewModel.excludedApplications();
    applications.removeIf([&](const ExcludedApplication &entry) {
        return entry.bundleIdentifier == application.bundleIdentifier;
    });
    viewModel.setExcludedApplications(std::move(applications));
}

} // namespace pellora::PrivacySettingsOperations
