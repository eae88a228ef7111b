#pragma once

#include <QString>

namespace pellora {

// Every key of the defaults store that the view model reads or writes for its settings and
// stored state. Two keys are older forms, read at start-up as fallbacks and never written:
// legacyMenuTriggerModifier and usesLightAppearance.
struct UserDefaultsKeys {
    QString accessibilityModeEnabled = QStringLiteral("settings.accessibilityModeEnabled");
    QString appearanceMode = QStringLiteral("settings.appearanceMode");
    QString isMonitoringEnabled = QStringLiteral("settings.isMonitoringEnabled");
    QString isHoldToOpenEnabled = QStringLiteral("settings.isHoldToOpenEnabled");
    QString holdTriggerKey = QStringLiteral("settings.holdTriggerKey");
    QString legacyMenuTriggerModifier = QStringLiteral("settings.menuTriggerModifier");
    QString holdDelay = QStringLiteral("settings.commandHoldDelay");
    QString globalShortcut = QStringLiteral("settings.globalShortcut");
    QString maximumStoredClips = QStringLiteral("settings.maximumStoredClips");
    QString maximumStoredBytes = QStringLiteral("settings.maximumStoredBytes");
    QString retentionPeriod = QStringLiteral("settings.retentionPeriod");
    QString maximumHistoryStorageBytes = QStringLiteral("settings.maximumHistoryStorageBytes");
    QString visibleMenuItemCount = QStringLiteral("settings.visibleMenuItemCount");
    QString storesImages = QStringLiteral("settings.storesImages");
    QString storesFiles = QStringLiteral("settings.storesFiles");
    QString storesRichText = QStringLiteral("settings.storesRichText");
    QString storesOtherContent = QStringLiteral("settings.storesOtherContent");
    QString excludedApplications = QStringLiteral("privacy.excludedApplications");
    QString pauseUntil = QStringLiteral("privacy.pauseUntil");
    QString isPausedIndefinitely = QStringLiteral("privacy.isPausedIndefinitely");
    QString hasCompletedOnboarding = QStringLiteral("onboarding.hasCompleted");
    QString isOCREnabled = QStringLiteral("features.ocrEnabled");
    QString ocrRecognitionMode = QStringLiteral("features.ocrRecognitionMode");
    QString queueAppendsNewline = QStringLiteral("features.queueAppendsNewline");
    QString snippetExpansionEnabled = QStringLiteral("features.snippetExpansionEnabled");
    QString snippetExpansionExcludedApplications =
        QStringLiteral("features.snippetExpansionExcludedApplications");
    QString privateCloudSyncEnabled = QStringLiteral("ecosystem.privateCloudSyncEnabled");
    QString usesLightAppearance = QStringLiteral("settings.usesLightAppearance");
};

} // namespace pellora
