#include "viewmodel/ViewModelSettings.h"

#include "platform/defaults/DefaultsStore.h"
#include "platform/json/Json.h"

#include <cmath>

namespace pellora {

namespace {

template <typename Enum, std::size_t N> QStringList rawValues(const std::array<Enum, N> &cases)
{
    QStringList names;
    for (Enum value : cases)
        names.append(rawValue(value));
    return names;
}

SettingDefinition toggle(Setting setting, QString property, QString key, bool defaultValue,
                         QString analyticsName)
{
    return {.setting = setting,
            .property = std::move(property),
            .key = std::move(key),
            .type = SettingType::boolean,
            .defaultValue = defaultValue,
            .analyticsName = std::move(analyticsName),
            .report = SettingReport::enabled};
}

std::array<SettingDefinition, settingCount> makeDefinitions()
{
    const UserDefaultsKeys keys;
    SettingDefinition ocrEnabled = toggle(Setting::isOCREnabled, u"isOCREnabled"_qs,
                                          keys.isOCREnabled, false, u"ocr_enabled"_qs);
    ocrEnabled.effect = SettingEffect::startPendingImageAnalysis;
    SettingDefinition monitoring = toggle(Setting::isMonitoringEnabled, u"isMonitoringEnabled"_qs,
                                          keys.isMonitoringEnabled, true, {});
    monitoring.report = SettingReport::monitoringChanged;
    SettingDefinition consent =
        toggle(Setting::analyticsCollectionEnabled, u"analyticsCollectionEnabled"_qs,
               u"privacy.analyticsCollectionEnabled"_qs, false, {});
    consent.report = SettingReport::none;
    consent.effect = SettingEffect::analyticsConsent;

    return {{
        ocrEnabled,
        {.setting = Setting::ocrRecognitionMode,
         .property = u"ocrRecognitionMode"_qs,
         .key = keys.ocrRecognitionMode,
         .type = SettingType::choice,
         .defaultValue = rawValue(OCRRecognitionMode::fast),
         .choices = rawValues(allOCRRecognitionModes),
         .analyticsName = u"ocr_mode"_qs,
         .report = SettingReport::value},
        toggle(Setting::queueAppendsNewline, u"queueAppendsNewline"_qs, keys.queueAppendsNewline,
               false, u"queue_appends_newline"_qs),
        toggle(Setting::snippetExpansionEnabled, u"snippetExpansionEnabled"_qs,
               keys.snippetExpansionEnabled, false, u"snippet_expansion"_qs),
        consent,
        toggle(Setting::accessibilityModeEnabled, u"accessibilityModeEnabled"_qs,
               keys.accessibilityModeEnabled, false, u"accessibility_mode"_qs),
        {.setting = Setting::appearanceMode,
         .property = u"appearanceMode"_qs,
         .key = keys.appearanceMode,
         .type = SettingType::choice,
         .defaultValue = rawValue(PelloraAppearance::system),
         .choices = rawValues(allPelloraAppearances),
         .legacyKey = keys.usesLightAppearance,
         .legacyForm = LegacySettingForm::lightAppearanceFlag,
         .analyticsName = u"appearance_mode"_qs,
         .report = SettingReport::value},
        monitoring,
        toggle(Setting::isHoldToOpenEnabled, u"isHoldToOpenEnabled"_qs, keys.isHoldToOpenEnabled,
               true, u"hold_to_open"_qs),
        {.setting = Setting::holdTriggerKey,
         .property = u"holdTriggerKey"_qs,
         .key = keys.holdTriggerKey,
         .type = SettingType::choice,
         .defaultValue = rawValue(HoldTriggerKey::command),
         .choices = rawValues(allHoldTriggerKeys),
         .legacyKey = keys.legacyMenuTriggerModifier,
         .legacyForm = LegacySettingForm::sameChoice,
         .analyticsName = u"hold_trigger"_qs,
         .report = SettingReport::value},
        {.setting = Setting::commandHoldDelay,
         .property = u"commandHoldDelay"_qs,
         .key = keys.holdDelay,
         .type = SettingType::real,
         .defaultValue = 0.35,
         .minimum = 0.2,
         .maximum = 2.0,
         .analyticsName = u"hold_delay"_qs,
         .report = SettingReport::value},
        {.setting = Setting::maximumStoredClips,
         .property = u"maximumStoredClips"_qs,
         .key = keys.maximumStoredClips,
         .type = SettingType::integer,
         .defaultValue = std::int64_t(100),
         .minimum = 1,
         .analyticsName = u"maximum_items"_qs,
         .report = SettingReport::value,
         .effect = SettingEffect::applyHistoryLimits},
        {.setting = Setting::maximumStoredBytes,
         .property = u"maximumStoredBytes"_qs,
         .key = keys.maximumStoredBytes,
         .type = SettingType::integer,
         .defaultValue = std::int64_t(8388608),
         .minimum = 1,
         .analyticsName = u"maximum_item_size"_qs,
         .report = SettingReport::sizeBucket},
        {.setting = Setting::retentionPeriod,
         .property = u"retentionPeriod"_qs,
         .key = keys.retentionPeriod,
         .type = SettingType::choice,
         .defaultValue = rawValue(HistoryRetentionPeriod::oneMonth),
         .choices = rawValues(allHistoryRetentionPeriods),
         .analyticsName = u"retention_period"_qs,
         .report = SettingReport::value,
         .effect = SettingEffect::applyHistoryLimits},
        // 0 or less means no limit, so every stored integer is a meaningful value.
        {.setting = Setting::maximumHistoryStorageBytes,
         .property = u"maximumHistoryStorageBytes"_qs,
         .key = keys.maximumHistoryStorageBytes,
         .type = SettingType::integer,
         .defaultValue = std::int64_t(262144000),
         .analyticsName = u"maximum_storage"_qs,
         .report = SettingReport::sizeBucketOrUnlimited,
         .effect = SettingEffect::applyHistoryLimits},
        {.setting = Setting::visibleMenuItemCount,
         .property = u"visibleMenuItemCount"_qs,
         .key = keys.visibleMenuItemCount,
         .type = SettingType::integer,
         .defaultValue = std::int64_t(20),
         .minimum = 3,
         .maximum = 100,
         .analyticsName = u"visible_menu_items"_qs,
         .report = SettingReport::value,
         .effect = SettingEffect::refreshVisibleClips},
        toggle(Setting::storesImages, u"storesImages"_qs, keys.storesImages, true,
               u"store_images"_qs),
        toggle(Setting::storesFiles, u"storesFiles"_qs, keys.storesFiles, true,
               u"store_files"_qs),
        toggle(Setting::storesRichText, u"storesRichText"_qs, keys.storesRichText, true,
               u"store_rich_text"_qs),
        toggle(Setting::storesOtherContent, u"storesOtherContent"_qs, keys.storesOtherContent,
               false, u"store_other_content"_qs),
    }};
}

bool isWithinRange(double value, const SettingDefinition &definition)
{
    if (!std::isfinite(value))
        return false;
    if (definition.minimum && value < *definition.minimum)
        return false;
    return !(definition.maximum && value > *definition.maximum);
}

std::optional<SettingValue> storedChoice(const DefaultsStore &defaults, const QString &key,
                                         const QStringList &choices)
{
    const std::optional<QString> text = defaults.stringValue(key);
    if (text && choices.contains(*text))
        return *text;
    return std::nullopt;
}

std::optional<SettingValue> legacyValue(const DefaultsStore &defaults,
                                        const SettingDefinition &definition)
{
    switch (definition.legacyForm) {
    case LegacySettingForm::none:
        return std::nullopt;
    case LegacySettingForm::sameChoice:
        return storedChoice(defaults, definition.legacyKey, definition.choices);
    case LegacySettingForm::lightAppearanceFlag:
        if (const std::optional<bool> light = defaults.boolValue(definition.legacyKey))
            return rawValue(*light ? PelloraAppearance::light : PelloraAppearance::dark);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SettingValue> ownValue(const DefaultsStore &defaults,
                                     const SettingDefinition &definition)
{
    switch (definition.type) {
    case SettingType::boolean:
        if (const std::optional<bool> value = defaults.boolValue(definition.key))
            return *value;
        return std::nullopt;
    case SettingType::integer:
        if (const std::optional<std::int64_t> value = defaults.integerValue(definition.key);
            value && isWithinRange(double(*value), definition)) {
            return *value;
        }
        return std::nullopt;
    case SettingType::real:
        if (const std::optional<double> value = defaults.doubleValue(definition.key);
            value && isWithinRange(*value, definition)) {
            return *value;
        }
        return std::nullopt;
    case SettingType::choice:
        return storedChoice(defaults, definition.key, definition.choices);
    }
    return std::nullopt;
}

QString choiceText(const SettingValue &stored)
{
    const QString *text = std::get_if<QString>(&stored);
    Q_ASSERT(text);
    return text ? *text : QString();
}

} // namespace

const std::array<SettingDefinition, settingCount> &settingDefinitions()
{
    static const std::array<SettingDefinition, settingCount> definitions = makeDefinitions();
    return definitions;
}

const SettingDefinition &settingDefinition(Setting setting)
{
    return settingDefinitions().at(std::size_t(setting));
}

SettingValue loadSetting(const DefaultsStore &defaults, const SettingDefinition &definition)
{
    if (std::optional<SettingValue> value = ownValue(defaults, definition))
        return *value;
    if (std::optional<SettingValue> value = legacyValue(defaults, definition))
        return *value;
    return definition.defaultValue;
}

void storeSetting(DefaultsStore &defaults, const SettingDefinition &definition,
                  const SettingValue &value)
{
    std::visit(
        [&](const auto &typed) {
            using T = std::decay_t<decltype(typed)>;
            if constexpr (std::is_same_v<T, bool>)
                defaults.setBool(definition.key, typed);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                defaults.setInteger(definition.key, typed);
            else if constexpr (std::is_same_v<T, double>)
                defaults.setDouble(definition.key, typed);
            else
                defaults.setString(definition.key, typed);
        },
        value);
}

std::optional<SettingChangeEvent> settingChangeEvent(const SettingDefinition &definition,
                                                     const SettingValue &value)
{
    const auto toVariant = [](const SettingValue &stored) {
        return std::visit([](const auto &typed) { return QVariant::fromValue(typed); }, stored);
    };
    const auto settingChanged = [&](const QString &parameter, QVariant reported) {
        return SettingChangeEvent{AnalyticsEvent::settingChanged,
                                  {{u"setting"_qs, definition.analyticsName},
                                   {parameter, std::move(reported)}}};
    };
    const auto bytes = [&] {
        const std::int64_t *count = std::get_if<std::int64_t>(&value);
        return count ? *count : 0;
    };
    switch (definition.report) {
    case SettingReport::enabled:
        return settingChanged(u"enabled"_qs, toVariant(value));
    case SettingReport::value:
        return settingChanged(u"value"_qs, toVariant(value));
    case SettingReport::sizeBucket:
        return settingChanged(u"value"_qs, sizeBucket(bytes()));
    case SettingReport::sizeBucketOrUnlimited:
        return settingChanged(u"value"_qs,
                              bytes() == 0 ? u"unlimited"_qs : sizeBucket(bytes()));
    case SettingReport::monitoringChanged:
        return SettingChangeEvent{
            AnalyticsEvent::privacyAction,
            {{u"action"_qs, u"monitoring_changed"_qs}, {u"enabled"_qs, toVariant(value)}}};
    case SettingReport::none:
        return std::nullopt;
    }
    return std::nullopt;
}

QString sizeBucket(std::int64_t bytes)
{
    if (bytes < 1024)
        return u"under_1kb"_qs;
    if (bytes < 100000)
        return u"1kb_100kb"_qs;
    if (bytes < 1000000)
        return u"100kb_1mb"_qs;
    if (bytes < 10000000)
        return u"1mb_10mb"_qs;
    return u"10mb_plus"_qs;
}

SettingValue settingValue(bool value)
{
    return value;
}

SettingValue settingValue(std::int64_t value)
{
    return value;
}

SettingValue settingValue(double value)
{
    return value;
}

SettingValue settingValue(OCRRecognitionMode value)
{
    return rawValue(value);
}

SettingValue settingValue(PelloraAppearance value)
{
    return rawValue(value);
}

SettingValue settingValue(HoldTriggerKey value)
{
    return rawValue(value);
}

SettingValue settingValue(HistoryRetentionPeriod value)
{
    return rawValue(value);
}

void readSettingValue(const SettingValue &stored, bool &value)
{
    value = std::get<bool>(stored);
}

void readSettingValue(const SettingValue &stored, std::int64_t &value)
{
    value = std::get<std::int64_t>(stored);
}

void readSettingValue(const SettingValue &stored, double &value)
{
    value = std::get<double>(stored);
}

void readSettingValue(const SettingValue &stored, OCRRecognitionMode &value)
{
    value = ocrRecognitionModeFromRawValue(choiceText(stored)).value_or(OCRRecognitionMode::fast);
}

void readSettingValue(const SettingValue &stored, PelloraAppearance &value)
{
    value = pelloraAppearanceFromRawValue(choiceText(stored)).value_or(PelloraAppearance::system);
}

void readSettingValue(const SettingValue &stored, HoldTriggerKey &value)
{
    value = holdTriggerKeyFromRawValue(choiceText(stored)).value_or(HoldTriggerKey::command);
}

void readSettingValue(const SettingValue &stored, HistoryRetentionPeriod &value)
{
    value = historyRetentionPeriodFromRawValue(choiceText(stored))
                .value_or(HistoryRetentionPeriod::oneMonth);
}

GlobalShortcut defaultGlobalShortcut()
{
    return GlobalShortcut{9, HotKeyModifier::control, u"V"_qs};
}

GlobalShortcut loadGlobalShortcut(const DefaultsStore &defaults, const QString &key)
{
    const std::optional<QByteArray> data = defaults.bytesValue(key);
    if (!data)
        return defaultGlobalShortcut();
    try {
        const GlobalShortcut shortcut = globalShortcutFromJson(json::parseJson(*data));
        if (shortcutValidationMessage(shortcut.keyCode, shortcut.modifiers))
            return defaultGlobalShortcut();
        return shortcut;
    } catch (const std::exception &) {
        return defaultGlobalShortcut();
    }
}

QList<ExcludedApplication> loadExcludedApplications(const DefaultsStore &defaults,
                                                    const QString &key,
                                                    const QList<ExcludedApplication> &fallback)
{
    const std::optional<QByteArray> data = defaults.bytesValue(key);
    if (!data)
        return fallback;
    try {
        return ExcludedApplication::withCurrentBuiltIns(
            ExcludedApplication::listFromJson(json::parseJson(*data)));
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace pellora
