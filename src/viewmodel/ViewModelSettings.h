#pragma once

#include "model/ClipboardImageAnalysis.h"
#include "model/ExcludedApplication.h"
#include "model/GlobalShortcut.h"
#include "model/HoldTriggerKey.h"
#include "services/AnalyticsEvent.h"
#include "storage/HistoryRetentionPeriod.h"
#include "viewmodel/PelloraAppearance.h"
#include "viewmodel/UserDefaultsKeys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace pellora {

class DefaultsStore;

// The twenty published settings of the view model, in declaration order.
enum class Setting {
    isOCREnabled,
    ocrRecognitionMode,
    queueAppendsNewline,
    snippetExpansionEnabled,
    analyticsCollectionEnabled,
    accessibilityModeEnabled,
    appearanceMode,
    isMonitoringEnabled,
    isHoldToOpenEnabled,
    holdTriggerKey,
    commandHoldDelay,
    maximumStoredClips,
    maximumStoredBytes,
    retentionPeriod,
    maximumHistoryStorageBytes,
    visibleMenuItemCount,
    storesImages,
    storesFiles,
    storesRichText,
    storesOtherContent,
};

inline constexpr std::size_t settingCount = 20;

// A setting's value in its stored form: truth value, integer, floating-point number, or the
// case name of a choice.
using SettingValue = std::variant<bool, std::int64_t, double, QString>;

enum class SettingType { boolean, integer, real, choice };

// How an older key stands in for a setting whose own key holds nothing usable.
enum class LegacySettingForm {
    none,
    // The older key holds a case name of the same choice.
    sameChoice,
    // The older key holds a truth value: true is "light", false is "dark".
    lightAppearanceFlag,
};

// What a change of the setting reports to analytics.
enum class SettingReport {
    // "setting_changed" with "setting" and "enabled": the new truth value.
    enabled,
    // "setting_changed" with "setting" and "value": the number, or the choice's case name.
    value,
    // "setting_changed" with "setting" and "value": the size bucket of the byte count.
    sizeBucket,
    // As sizeBucket, but "unlimited" for 0.
    sizeBucketOrUnlimited,
    // "privacy_action" with "action" "monitoring_changed" and "enabled".
    monitoringChanged,
    // No event of its own (the analytics consent reports itself).
    none,
};

// What the view model does after a change has been written and reported.
enum class SettingEffect {
    none,
    startPendingImageAnalysis, // when the new value is true
    applyHistoryLimits,
    refreshVisibleClips,
    analyticsConsent, // hands the choice to the analytics service
};

// One row of the settings table: everything the loader, the change observers and the tests
// need to know of a setting.
struct SettingDefinition {
    Setting setting;
    // The property's name ("isOCREnabled").
    QString property;
    // Where the value is stored.
    QString key;
    SettingType type;
    // Used when the key is absent, holds another type, or a value outside the range.
    SettingValue defaultValue;
    // Integer and real settings: the stored values that are accepted, bounds included. A value
    // outside would break the history (a count or size limit of 0 wipes it or refuses every
    // copy) or the keyboard triggers, so it reads as the default.
    std::optional<double> minimum = std::nullopt;
    std::optional<double> maximum = std::nullopt;
    // Choice settings: the accepted case names.
    QStringList choices = {};
    QString legacyKey = {};
    LegacySettingForm legacyForm = LegacySettingForm::none;
    // The "setting" parameter of its event.
    QString analyticsName = {};
    SettingReport report = SettingReport::none;
    SettingEffect effect = SettingEffect::none;
};

// The settings table, one row per setting in declaration order.
const std::array<SettingDefinition, settingCount> &settingDefinitions();
const SettingDefinition &settingDefinition(Setting setting);

// The value to use at start-up: the stored value when it has the setting's type and lies in
// its range or choices, else the older key's value when it has a usable one, else the default.
SettingValue loadSetting(const DefaultsStore &defaults, const SettingDefinition &definition);
// Writes the value under the setting's key with the setting's type.
void storeSetting(DefaultsStore &defaults, const SettingDefinition &definition,
                  const SettingValue &value);

// An analytics event with its parameters, before cleaning.
struct SettingChangeEvent {
    AnalyticsEvent event;
    QVariantMap parameters;
    friend bool operator==(const SettingChangeEvent &, const SettingChangeEvent &) = default;
};
// The event a change of the setting to value sends; none for a setting that reports nothing.
std::optional<SettingChangeEvent> settingChangeEvent(const SettingDefinition &definition,
                                                     const SettingValue &value);

// A byte count as the analytics size bucket: "under_1kb" below 1,024; "1kb_100kb" up to
// 99,999; "100kb_1mb" up to 999,999; "1mb_10mb" up to 9,999,999; "10mb_plus" above.
QString sizeBucket(std::int64_t bytes);

// The typed values of the settings and their stored forms.
SettingValue settingValue(bool value);
SettingValue settingValue(std::int64_t value);
SettingValue settingValue(double value);
SettingValue settingValue(OCRRecognitionMode value);
SettingValue settingValue(PelloraAppearance value);
SettingValue settingValue(HoldTriggerKey value);
SettingValue settingValue(HistoryRetentionPeriod value);
// Reads a value of the setting's own type (as loadSetting gives it) into a typed one.
void readSettingValue(const SettingValue &stored, bool &value);
void readSettingValue(const SettingValue &stored, std::int64_t &value);
void readSettingValue(const SettingValue &stored, double &value);
void readSettingValue(const SettingValue &stored, OCRRecognitionMode &value);
void readSettingValue(const SettingValue &stored, PelloraAppearance &value);
void readSettingValue(const SettingValue &stored, HoldTriggerKey &value);
void readSettingValue(const SettingValue &stored, HistoryRetentionPeriod &value);

// The picker's hot key when none is stored: Super+V (stored as Control+V, key 9, label "V").
// Ctrl+Shift+V is the terminals' paste key, which a global grab would take from them.
GlobalShortcut defaultGlobalShortcut();
// The stored shortcut (JSON data under key) when it decodes and passes validation; else the
// default. The stored value is never rewritten here.
GlobalShortcut loadGlobalShortcut(const DefaultsStore &defaults, const QString &key);
// The stored list (JSON data under key) when it decodes, an empty list included; else the
// fallback unchanged.
QList<ExcludedApplication> loadExcludedApplications(const DefaultsStore &defaults,
                                                    const QString &key,
                                                    const QList<ExcludedApplication> &fallback);

} // namespace pellora
