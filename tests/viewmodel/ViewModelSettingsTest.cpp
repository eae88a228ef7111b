// The settings table, the loader's defaults and fallbacks, the two stored-list loaders, the
// size buckets, and the observers: every assignment writes, reports and applies, also when the
// value does not change.
#include "viewmodel/ViewModelFixture.h"

#include "platform/json/Json.h"
#include "viewmodel/ViewModelSettings.h"

#include <QMap>
#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

// The settings table -----------------------------------------------------------------------

TEST(SettingsTable, HoldsTheTwentySettingsInOrderWithTheirKeysAndDefaults)
{
    struct Expected {
        const char *property;
        const char *key;
        SettingValue defaultValue;
    };
    const Expected expected[] = {
        {"isOCREnabled", "features.ocrEnabled", false},
        {"ocrRecognitionMode", "features.ocrRecognitionMode", u"fast"_qs},
        {"queueAppendsNewline", "features.queueAppendsNewline", false},
        {"snippetExpansionEnabled", "features.snippetExpansionEnabled", false},
        {"analyticsCollectionEnabled", "privacy.analyticsCollectionEnabled", false},
        {"accessibilityModeEnabled", "settings.accessibilityModeEnabled", false},
        {"appearanceMode", "settings.appearanceMode", u"system"_qs},
        {"isMonitoringEnabled", "settings.isMonitoringEnabled", true},
        {"isHoldToOpenEnabled", "settings.isHoldToOpenEnabled", true},
        {"holdTriggerKey", "settings.holdTriggerKey", u"command"_qs},
        {"commandHoldDelay", "settings.commandHoldDelay", 0.35},
        {"maximumStoredClips", "settings.maximumStoredClips", std::int64_t(100)},
        {"maximumStoredBytes", "settings.maximumStoredBytes", std::int64_t(8388608)},
        {"retentionPeriod", "settings.retentionPeriod", u"oneMonth"_qs},
        {"maximumHistoryStorageBytes", "settings.maximumHistoryStorageBytes",
         std::int64_t(262144000)},
        {"visibleMenuItemCount", "settings.visibleMenuItemCount", std::int64_t(20)},
        {"storesImages", "settings.storesImages", true},
        {"storesFiles", "settings.storesFiles", true},
        {"storesRichText", "settings.storesRichText", true},
        {"storesOtherContent", "settings.storesOtherContent", false},
    };
    const auto &definitions = settingDefinitions();
    ASSERT_EQ(definitions.size(), std::size(expected));
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        SCOPED_TRACE(expected[i].property);
        EXPECT_EQ(std::size_t(definitions[i].setting), i);
        EXPECT_EQ(definitions[i].property, QLatin1String(expected[i].property));
        EXPECT_EQ(definitions[i].key, QLatin1String(expected[i].key));
        EXPECT_EQ(definitions[i].defaultValue, expected[i].defaultValue);
        EXPECT_EQ(loadSetting(InMemoryDefaultsStore(), definitions[i]), expected[i].defaultValue);
    }
}

TEST(SettingsTable, UserDefaultsKeysHoldTheTwentyEightKeys)
{
    const UserDefaultsKeys keys;
    const QStringList all = {
        keys.accessibilityModeEnabled, keys.appearanceMode, keys.isMonitoringEnabled,
        keys.isHoldToOpenEnabled, keys.holdTriggerKey, keys.legacyMenuTriggerModifier,
        keys.holdDelay, keys.globalShortcut, keys.maximumStoredClips, keys.maximumStoredBytes,
        keys.retentionPeriod, keys.maximumHistoryStorageBytes, keys.visibleMenuItemCount,
        keys.storesImages, keys.storesFiles, keys.storesRichText, keys.storesOtherContent,
        keys.excludedApplications, keys.pauseUntil, keys.isPausedIndefinitely,
        keys.hasCompletedOnboarding, keys.isOCREnabled, keys.ocrRecognitionMode,
        keys.queueAppendsNewline, keys.snippetExpansionEnabled,
        keys.snippetExpansionExcludedApplications, keys.privateCloudSyncEnabled,
        keys.usesLightAppearance};
    EXPECT_EQ(all.size(), 28);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 28);
    EXPECT_EQ(keys.legacyMenuTriggerModifier, u"settings.menuTriggerModifier");
    EXPECT_EQ(keys.usesLightAppearance, u"settings.usesLightAppearance");
    EXPECT_EQ(keys.snippetExpansionExcludedApplications,
              u"features.snippetExpansionExcludedApplications");
}

// Loading ------------------------------------------------------------------------------------

struct LoadCase {
    const char *name;
    Setting setting;
    QMap<QString, DefaultsValue> stored;
    SettingValue expected;
};

class SettingLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingLoad, ReadsTheStoredValueOrFallsBack)
{
    const LoadCase &c = GetParam();
    const InMemoryDefaultsStore defaults(c.stored);
    EXPECT_EQ(loadSetting(defaults, settingDefinition(c.setting)), c.expected);
}

DefaultsValue text(const char *value)
{
    return DefaultsValue::string(QString::fromUtf8(value));
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, SettingLoad,
    ::testing::Values(
        // Choices, with their older keys.
        LoadCase{"AppearanceStored", Setting::appearanceMode,
                 {{"settings.appearanceMode", text("dark")}}, u"dark"_qs},
        LoadCase{"AppearanceUnknownWithLightFlagFalse", Setting::appearanceMode,
                 {{"settings.appearanceMode", text("sepia")},
                  {"settings.usesLightAppearance", DefaultsValue::boolean(false)}},
                 u"dark"_qs},
        LoadCase{"AppearanceLightFlagTrue", Setting::appearanceMode,
                 {{"settings.usesLightAppearance", DefaultsValue::boolean(true)}}, u"light"_qs},
        LoadCase{"AppearanceLightFlagNotABool", Setting::appearanceMode,
                 {{"settings.usesLightAppearance", DefaultsValue::integer(1)}}, u"system"_qs},
        LoadCase{"AppearanceNeither", Setting::appearanceMode, {}, u"system"_qs},
        LoadCase{"TriggerStored", Setting::holdTriggerKey,
                 {{"settings.holdTriggerKey", text("rightCommand")},
                  {"settings.menuTriggerModifier", text("option")}},
                 u"rightCommand"_qs},
        LoadCase{"TriggerFromOlderKey", Setting::holdTriggerKey,
                 {{"settings.menuTriggerModifier", text("rightOption")}}, u"rightOption"_qs},
        LoadCase{"TriggerUnknownBothWays", Setting::holdTriggerKey,
                 {{"settings.holdTriggerKey", text("Command")},
                  {"settings.menuTriggerModifier", text("fn")}},
                 u"command"_qs},
        LoadCase{"TriggerNeither", Setting::holdTriggerKey, {}, u"command"_qs},
        LoadCase{"OcrAccurate", Setting::ocrRecognitionMode,
                 {{"features.ocrRecognitionMode", text("accurate")}}, u"accurate"_qs},
        LoadCase{"OcrOtherText", Setting::ocrRecognitionMode,
                 {{"features.ocrRecognitionMode", text("Accurate")}}, u"fast"_qs},
        LoadCase{"RetentionStored", Setting::retentionPeriod,
                 {{"settings.retentionPeriod", text("forever")}}, u"forever"_qs},
        LoadCase{"RetentionUnknown", Setting::retentionPeriod,
                 {{"settings.retentionPeriod", text("oneDecade")}}, u"oneMonth"_qs},
        // Wrong types read as the default: no coercion.
        LoadCase{"BoolStoredAsInteger", Setting::storesImages,
                 {{"settings.storesImages", DefaultsValue::integer(0)}}, true},
        LoadCase{"BoolStored", Setting::storesImages,
                 {{"settings.storesImages", DefaultsValue::boolean(false)}}, false},
        LoadCase{"IntegerStoredAsText", Setting::maximumStoredClips,
                 {{"settings.maximumStoredClips", text("50")}}, std::int64_t(100)},
        LoadCase{"DelayStoredAsInteger", Setting::commandHoldDelay,
                 {{"settings.commandHoldDelay", DefaultsValue::integer(1)}}, 0.35},
        LoadCase{"ConsentStored", Setting::analyticsCollectionEnabled,
                 {{"privacy.analyticsCollectionEnabled", DefaultsValue::boolean(true)}}, true},
        // Ranges: values that would wipe the history, refuse every copy or break the triggers.
        LoadCase{"ItemsZero", Setting::maximumStoredClips,
                 {{"settings.maximumStoredClips", DefaultsValue::integer(0)}}, std::int64_t(100)},
        LoadCase{"ItemsNegative", Setting::maximumStoredClips,
                 {{"settings.maximumStoredClips", DefaultsValue::integer(-5)}},
                 std::int64_t(100)},
        LoadCase{"ItemsOne", Setting::maximumStoredClips,
                 {{"settings.maximumStoredClips", DefaultsValue::integer(1)}}, std::int64_t(1)},
        LoadCase{"ItemSizeZero", Setting::maximumStoredBytes,
                 {{"settings.maximumStoredBytes", DefaultsValue::integer(0)}},
                 std::int64_t(8388608)},
        LoadCase{"ItemSizeOne", Setting::maximumStoredBytes,
                 {{"settings.maximumStoredBytes", DefaultsValue::integer(1)}}, std::int64_t(1)},
        LoadCase{"StorageZeroMeansUnlimited", Setting::maximumHistoryStorageBytes,
                 {{"settings.maximumHistoryStorageBytes", DefaultsValue::integer(0)}},
                 std::int64_t(0)},
        LoadCase{"StorageNegativeMeansUnlimited", Setting::maximumHistoryStorageBytes,
                 {{"settings.maximumHistoryStorageBytes", DefaultsValue::integer(-1)}},
                 std::int64_t(-1)},
        LoadCase{"DelayLowestBound", Setting::commandHoldDelay,
                 {{"settings.commandHoldDelay", DefaultsValue::real(0.2)}}, 0.2},
        LoadCase{"DelayHighestBound", Setting::commandHoldDelay,
                 {{"settings.commandHoldDelay", DefaultsValue::real(2.0)}}, 2.0},
        LoadCase{"DelayTooShort", Setting::commandHoldDelay,
                 {{"settings.commandHoldDelay", DefaultsValue::real(0.19)}}, 0.35},
        LoadCase{"DelayTooLong", Setting::commandHoldDelay,
                 {{"settings.commandHoldDelay", DefaultsValue::real(2.01)}}, 0.35},
        LoadCase{"DelayNotANumber", Setting::commandHoldDelay,
                 {{"settings.commandHoldDelay", DefaultsValue::real(std::nan(""))}}, 0.35},
        LoadCase{"VisibleLowestBound", Setting::visibleMenuItemCount,
                 {{"settings.visibleMenuItemCount", DefaultsValue::integer(3)}},
                 std::int64_t(3)},
        LoadCase{"VisibleHighestBound", Setting::visibleMenuItemCount,
                 {{"settings.visibleMenuItemCount", DefaultsValue::integer(100)}},
                 std::int64_t(100)},
        LoadCase{"VisibleBelowRange", Setting::visibleMenuItemCount,
                 {{"settings.visibleMenuItemCount", DefaultsValue::integer(0)}},
                 std::int64_t(20)},
        LoadCase{"VisibleAboveRange", Setting::visibleMenuItemCount,
                 {{"settings.visibleMenuItemCount", DefaultsValue::integer(101)}},
                 std::int64_t(20)}),
    [](const auto &info) { return std::string(info.param.name); });

// The stored shortcut and lists -------------------------------------------------------------

QByteArray shortcutJson(quint32 keyCode, quint32 modifiers, const char *label)
{
    return json::writeJson(toJson(GlobalShortcut{keyCode, modifiers, QString::fromUtf8(label)}));
}

TEST(GlobalShortcutLoading, DefaultIsSuperV)
{
    const GlobalShortcut shortcut = defaultGlobalShortcut();
    EXPECT_EQ(shortcut, (GlobalShortcut{9, 0x1000, u"V"_qs}));
    EXPECT_FALSE(shortcutValidationMessage(shortcut.keyCode, shortcut.modifiers));
}

TEST(GlobalShortcutLoading, KeepsAValidStoredShortcutAndReplacesEverythingElse)
{
    const QString key = UserDefaultsKeys().globalShortcut;
    struct Case {
        const char *name;
        std::optional<DefaultsValue> stored;
        GlobalShortcut expected;
    };
    const GlobalShortcut ctrlShiftV{9, 0x300, u"V"_qs};
    const Case cases[] = {
        {"absent", std::nullopt, defaultGlobalShortcut()},
        {"valid", DefaultsValue::bytes(shortcutJson(9, 0x300, "V")), ctrlShiftV},
        {"not JSON", DefaultsValue::bytes("{keyCode"), defaultGlobalShortcut()},
        {"missing field", DefaultsValue::bytes(R"({"keyCode":9,"modifiers":768})"),
         defaultGlobalShortcut()},
        {"no modifier", DefaultsValue::bytes(shortcutJson(9, 0, "V")), defaultGlobalShortcut()},
        {"window switcher", DefaultsValue::bytes(shortcutJson(48, 0x800, "Tab")),
         defaultGlobalShortcut()},
        {"text, not data", DefaultsValue::string(QString::fromUtf8(shortcutJson(9, 0x300, "V"))),
         defaultGlobalShortcut()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryDefaultsStore defaults;
        if (c.stored)
            defaults.setValue(key, *c.stored);
        EXPECT_EQ(loadGlobalShortcut(defaults, key), c.expected);
        // A rejected value is never rewritten.
        EXPECT_EQ(defaults.storedValue(key), c.stored);
    }
}

TEST(ExclusionLoading, FallsBackOnlyWhenNothingReadableIsStored)
{
    const QString key = UserDefaultsKeys().excludedApplications;
    const QList<ExcludedApplication> builtIn = ExcludedApplication::builtInExclusions();
    const QList<ExcludedApplication> userList = {
        {u"org.gnome.Terminal"_qs, u"Terminal"_qs,
         u"/usr/share/applications/org.gnome.Terminal.desktop"_qs, false}};
    struct Case {
        const char *name;
        std::optional<DefaultsValue> stored;
        QList<ExcludedApplication> expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, builtIn},
        {"garbage", DefaultsValue::bytes("\x89PNG not json"), builtIn},
        {"an object", DefaultsValue::bytes(R"({"bundleIdentifier":"x"})"), builtIn},
        {"an entry without isDefault",
         DefaultsValue::bytes(R"([{"bundleIdentifier":"x","name":"X"}])"), builtIn},
        {"empty array", DefaultsValue::bytes("[]"), {}},
        {"user list",
         DefaultsValue::bytes(json::writeJson(ExcludedApplication::listToJson(userList))),
         userList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryDefaultsStore defaults;
        if (c.stored)
            defaults.setValue(key, *c.stored);
        EXPECT_EQ(loadExcludedApplications(defaults, key, builtIn), c.expected);
    }
}

// A list stored by an earlier version is read as the current built-ins plus what the user
// added; the stored value itself is left for the next save.
TEST(ExclusionLoading, AListOfAnEarlierVersionIsReadWithTheCurrentBuiltIns)
{
    const QString key = UserDefaultsKeys().excludedApplications;
    InMemoryDefaultsStore defaults;
    const QByteArray earlier =
        R"([{"bundleIdentifier":"org.keepassxc.keepassxc","name":"KeePassXC","isDefault":true},)"
        R"({"bundleIdentifier":"org.gnome.Terminal","name":"Terminal","isDefault":false}])";
    defaults.setValue(key, DefaultsValue::bytes(earlier));
    const QList<ExcludedApplication> loaded = loadExcludedApplications(defaults, key, {});
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_EQ(loaded.at(0), ExcludedApplication::builtInExclusions().at(3)); // KeePassXC
    EXPECT_EQ(loaded.at(1).bundleIdentifier, u"org.gnome.Terminal"_qs);
    EXPECT_EQ(loaded.size(), ExcludedApplication::builtInExclusions().size() + 1);
    EXPECT_EQ(defaults.bytesValue(key), earlier);
}

TEST(SizeBucket, MixesKibibytesWithDecimalBounds)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {-1, "under_1kb"},          {0, "under_1kb"},          {1023, "under_1kb"},
        {1024, "1kb_100kb"},        {99999, "1kb_100kb"},      {100000, "100kb_1mb"},
        {999999, "100kb_1mb"},      {1000000, "1mb_10mb"},     {9999999, "1mb_10mb"},
        {10000000, "10mb_plus"},    {8388608, "1mb_10mb"},
    };
    for (const auto &[bytes, bucket] : cases)
        EXPECT_EQ(sizeBucket(bytes), QLatin1String(bucket)) << bytes;
}

// Start-up --------------------------------------------------------------------------------

class ViewModelSettingsTest : public ViewModelTest {};

TEST_F(ViewModelSettingsTest, StartsWithTheDefaultsOfAnEmptyStore)
{
    ViewModel &model = makeViewModel();
    EXPECT_FALSE(model.isOCREnabled());
    EXPECT_EQ(model.ocrRecognitionMode(), OCRRecognitionMode::fast);
    EXPECT_EQ(model.appearanceMode(), PelloraAppearance::system);
    EXPECT_TRUE(model.isMonitoringEnabled());
    EXPECT_EQ(model.holdTriggerKey(), HoldTriggerKey::command);
    EXPECT_DOUBLE_EQ(model.commandHoldDelay(), 0.35);
    EXPECT_EQ(model.maximumStoredClips(), 100);
    EXPECT_EQ(model.maximumStoredBytes(), 8388608);
    EXPECT_EQ(model.retentionPeriod(), HistoryRetentionPeriod::oneMonth);
    EXPECT_EQ(model.maximumHistoryStorageBytes(), 262144000);
    EXPECT_EQ(model.visibleMenuItemCount(), 20);
    EXPECT_FALSE(model.storesOtherContent());
    EXPECT_EQ(model.globalShortcut(), defaultGlobalShortcut());
    EXPECT_EQ(model.excludedApplications(), ExcludedApplication::builtInExclusions());
    EXPECT_TRUE(model.snippetExpansionExcludedApplications().isEmpty());
    EXPECT_FALSE(model.pauseUntil());
    EXPECT_FALSE(model.isPausedIndefinitely());
    // Reading writes nothing.
    EXPECT_EQ(defaults.keys(), QStringList{u"onboarding.hasCompleted"_qs});
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelSettingsTest, StartsWithTheStoredValues)
{
    defaults.setBool(u"features.ocrEnabled"_qs, true);
    defaults.setString(u"features.ocrRecognitionMode"_qs, u"accurate"_qs);
    defaults.setString(u"settings.appearanceMode"_qs, u"light"_qs);
    defaults.setDouble(u"settings.commandHoldDelay"_qs, 1.25);
    defaults.setInteger(u"settings.maximumStoredClips"_qs, 0); // falls back
    defaults.setInteger(u"settings.maximumHistoryStorageBytes"_qs, 0);
    defaults.setDate(u"privacy.pauseUntil"_qs, Date{800000600});
    defaults.setBool(u"privacy.isPausedIndefinitely"_qs, true);
    defaults.setBool(u"onboarding.hasCompleted"_qs, true);
    ViewModel &model = makeViewModel();
    EXPECT_TRUE(model.isOCREnabled());
    EXPECT_EQ(model.ocrRecognitionMode(), OCRRecognitionMode::accurate);
    EXPECT_EQ(model.appearanceMode(), PelloraAppearance::light);
    EXPECT_DOUBLE_EQ(model.commandHoldDelay(), 1.25);
    EXPECT_EQ(model.maximumStoredClips(), 100);
    EXPECT_EQ(model.maximumHistoryStorageBytes(), 0);
    EXPECT_EQ(model.pauseUntil(), Date{800000600});
    EXPECT_TRUE(model.isPausedIndefinitely());
    EXPECT_TRUE(model.hasCompletedOnboarding());
    // A fallen-back value is not written back.
    EXPECT_EQ(defaults.integerValue(u"settings.maximumStoredClips"_qs), 0);
}

// Observers: every assignment writes, reports and applies --------------------------------------

struct AssignCase {
    const char *name;
    std::function<void(ViewModel &)> assign;
    const char *key;
    DefaultsValue written;
    std::optional<Event> event;
};

Event settingChanged(const char *setting, const char *parameter, QVariant value)
{
    return {u"setting_changed"_qs,
            {{u"setting"_qs, QString::fromUtf8(setting)},
             {QString::fromUtf8(parameter), std::move(value)}}};
}

class SettingAssignment : public ViewModelTest,
                          public ::testing::WithParamInterface<AssignCase> {};

TEST_P(SettingAssignment, WritesAndReportsEveryTimeAlsoWithTheSameValue)
{
    const AssignCase &c = GetParam();
    ViewModel &model = makeViewModel();
    int willChange = 0;
    QObject::connect(&model, &ViewModel::objectWillChange, [&] { ++willChange; });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        defaults.remove(QString::fromUtf8(c.key));
        c.assign(model);
        EXPECT_EQ(defaults.storedValue(QString::fromUtf8(c.key)), c.written);
        std::vector<Event> expected;
        if (c.event)
            expected.push_back(*c.event);
        EXPECT_EQ(takeEvents(), expected);
    }
    EXPECT_GE(willChange, 2);
}

INSTANTIATE_TEST_SUITE_P(
    EverySetting, SettingAssignment,
    ::testing::Values(
        AssignCase{"ocrEnabled", [](ViewModel &m) { m.setIsOCREnabled(false); },
                   "features.ocrEnabled", DefaultsValue::boolean(false),
                   settingChanged("ocr_enabled", "enabled", 0)},
        AssignCase{"ocrMode",
                   [](ViewModel &m) { m.setOcrRecognitionMode(OCRRecognitionMode::accurate); },
                   "features.ocrRecognitionMode", DefaultsValue::string(u"accurate"_qs),
                   settingChanged("ocr_mode", "value", u"accurate"_qs)},
        AssignCase{"queueNewline", [](ViewModel &m) { m.setQueueAppendsNewline(true); },
                   "features.queueAppendsNewline", DefaultsValue::boolean(true),
                   settingChanged("queue_appends_newline", "enabled", 1)},
        AssignCase{"snippets", [](ViewModel &m) { m.setSnippetExpansionEnabled(true); },
                   "features.snippetExpansionEnabled", DefaultsValue::boolean(true),
                   settingChanged("snippet_expansion", "enabled", 1)},
        AssignCase{"accessibility", [](ViewModel &m) { m.setAccessibilityModeEnabled(true); },
                   "settings.accessibilityModeEnabled", DefaultsValue::boolean(true),
                   settingChanged("accessibility_mode", "enabled", 1)},
        AssignCase{"appearance",
                   [](ViewModel &m) { m.setAppearanceMode(PelloraAppearance::dark); },
                   "settings.appearanceMode", DefaultsValue::string(u"dark"_qs),
                   settingChanged("appearance_mode", "value", u"dark"_qs)},
        AssignCase{"monitoring", [](ViewModel &m) { m.setIsMonitoringEnabled(true); },
                   "settings.isMonitoringEnabled", DefaultsValue::boolean(true),
                   Event{u"privacy_action"_qs,
                         {{u"action"_qs, u"monitoring_changed"_qs}, {u"enabled"_qs, 1}}}},
        AssignCase{"holdToOpen", [](ViewModel &m) { m.setIsHoldToOpenEnabled(false); },
                   "settings.isHoldToOpenEnabled", DefaultsValue::boolean(false),
                   settingChanged("hold_to_open", "enabled", 0)},
        AssignCase{"trigger",
                   [](ViewModel &m) { m.setHoldTriggerKey(HoldTriggerKey::rightOption); },
                   "settings.holdTriggerKey", DefaultsValue::string(u"rightOption"_qs),
                   settingChanged("hold_trigger", "value", u"rightOption"_qs)},
        AssignCase{"delay", [](ViewModel &m) { m.setCommandHoldDelay(0.5); },
                   "settings.commandHoldDelay", DefaultsValue::real(0.5),
                   settingChanged("hold_delay", "value", 0.5)},
        AssignCase{"items", [](ViewModel &m) { m.setMaximumStoredClips(100); },
                   "settings.maximumStoredClips", DefaultsValue::integer(100),
                   settingChanged("maximum_items", "value", qlonglong(100))},
        AssignCase{"itemSize", [](ViewModel &m) { m.setMaximumStoredBytes(2000000); },
                   "settings.maximumStoredBytes", DefaultsValue::integer(2000000),
                   settingChanged("maximum_item_size", "value", u"1mb_10mb"_qs)},
        AssignCase{"retention",
                   [](ViewModel &m) { m.setRetentionPeriod(HistoryRetentionPeriod::forever); },
                   "settings.retentionPeriod", DefaultsValue::string(u"forever"_qs),
                   settingChanged("retention_period", "value", u"forever"_qs)},
        AssignCase{"storageUnlimited", [](ViewModel &m) { m.setMaximumHistoryStorageBytes(0); },
                   "settings.maximumHistoryStorageBytes", DefaultsValue::integer(0),
                   settingChanged("maximum_storage", "value", u"unlimited"_qs)},
        AssignCase{"storage", [](ViewModel &m) { m.setMaximumHistoryStorageBytes(500); },
                   "settings.maximumHistoryStorageBytes", DefaultsValue::integer(500),
                   settingChanged("maximum_storage", "value", u"under_1kb"_qs)},
        AssignCase{"visible", [](ViewModel &m) { m.setVisibleMenuItemCount(1); },
                   "settings.visibleMenuItemCount", DefaultsValue::integer(1),
                   settingChanged("visible_menu_items", "value", qlonglong(1))},
        AssignCase{"images", [](ViewModel &m) { m.setStoresImages(true); },
                   "settings.storesImages", DefaultsValue::boolean(true),
                   settingChanged("store_images", "enabled", 1)},
        AssignCase{"files", [](ViewModel &m) { m.setStoresFiles(false); }, "settings.storesFiles",
                   DefaultsValue::boolean(false), settingChanged("store_files", "enabled", 0)},
        AssignCase{"richText", [](ViewModel &m) { m.setStoresRichText(true); },
                   "settings.storesRichText", DefaultsValue::boolean(true),
                   settingChanged("store_rich_text", "enabled", 1)},
        AssignCase{"otherContent", [](ViewModel &m) { m.setStoresOtherContent(true); },
                   "settings.storesOtherContent", DefaultsValue::boolean(true),
                   settingChanged("store_other_content", "enabled", 1)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ViewModelSettingsTest, AnalyticsConsentIsHandedToTheServiceWithoutASettingEvent)
{
    ViewModel &model = makeViewModel();
    model.setAnalyticsCollectionEnabled(false);
    EXPECT_EQ(defaults.boolValue(u"privacy.analyticsCollectionEnabled"_qs), false);
    EXPECT_FALSE(analytics.isCollectionEnabled());
    EXPECT_TRUE(takeEvents().empty());
    model.setAnalyticsCollectionEnabled(true);
    EXPECT_TRUE(analytics.isCollectionEnabled());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{
                                {u"privacy_action"_qs, {{u"action"_qs, u"analytics_enabled"_qs}}}}));
}

TEST_F(ViewModelSettingsTest, MaximumItemsAppliesTheLimitsEvenWhenUnchanged)
{
    defaults.setInteger(u"settings.maximumStoredClips"_qs, 3);
    storeItems({textItem(u"a"_qs, clock.now().adding(-4)), textItem(u"b"_qs, clock.now().adding(-3)),
                textItem(u"c"_qs, clock.now().adding(-2)), textItem(u"d"_qs, clock.now().adding(-1))});
    ViewModel &model = makeViewModel();
    EXPECT_EQ(titles(model.clips()), (QStringList{"d", "c", "b"}));
    // More items arrive behind the view model's back; assigning the same limit prunes them.
    store->record(textItem(u"e"_qs, clock.now()), HistoryLimits{100, std::nullopt, std::nullopt},
                  1'000'000, 1'000'000);
    model.setMaximumStoredClips(3);
    EXPECT_EQ(titles(model.clips()), (QStringList{"e", "d", "c"}));
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"e", "d", "c"}));
}

TEST_F(ViewModelSettingsTest, MaximumItemSizeDoesNotPrune)
{
    storeItems({textItem(u"a long enough text"_qs, clock.now())});
    ViewModel &model = makeViewModel();
    model.setMaximumStoredBytes(1);
    EXPECT_EQ(model.clips().size(), 1);
    EXPECT_EQ(store->listClips().size(), 1);
}

TEST_F(ViewModelSettingsTest, RetentionAndStorageLimitsPruneAtOnce)
{
    storeItems({textItem(u"old"_qs, clock.now().adding(-2 * 86400)),
                textItem(u"new"_qs, clock.now().adding(-60))});
    ViewModel &model = makeViewModel();
    EXPECT_EQ(model.clips().size(), 2);
    model.setRetentionPeriod(HistoryRetentionPeriod::oneDay);
    EXPECT_EQ(titles(model.clips()), (QStringList{"new"}));
    model.setMaximumHistoryStorageBytes(1);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(store->listClips().isEmpty());
}

TEST_F(ViewModelSettingsTest, VisibleCountRefreshesTheList)
{
    storeItems({textItem(u"a"_qs, clock.now().adding(-3)), textItem(u"b"_qs, clock.now().adding(-2)),
                textItem(u"c"_qs, clock.now().adding(-1))});
    ViewModel &model = makeViewModel();
    EXPECT_EQ(model.visibleClips().size(), 3);
    model.setVisibleMenuItemCount(2);
    EXPECT_EQ(titles(model.visibleClips()), (QStringList{"c", "b"}));
}

} // namespace
} // namespace pellora::viewmodeltest
