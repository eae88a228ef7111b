#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pellora {

// The sections of the settings window, in sidebar order. The raw value is also the title.
enum class SettingsSection { general, shortcuts, history, privacy, features, ecosystem, about };

inline constexpr std::array<SettingsSection, 7> allSettingsSections = {
    SettingsSection::general,  SettingsSection::shortcuts, SettingsSection::history,
    SettingsSection::privacy,  SettingsSection::features,  SettingsSection::ecosystem,
    SettingsSection::about,
};

// "General" ... "About".
QString rawValue(SettingsSection section);
QString title(SettingsSection section);
// Exactly one of the seven titles, case-sensitively; none for anything else.
std::optional<SettingsSection> settingsSectionFromRawValue(QStringView raw);
// The symbol of the section's sidebar row.
QString symbolName(SettingsSection section);
// The line under the title in the detail area.
QString subtitle(SettingsSection section);

} // namespace pellora
