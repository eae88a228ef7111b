#include "settings/SettingsSection.h"

namespace pellora {

namespace {

struct SectionTexts {
    SettingsSection section;
    const char16_t *title;
    const char16_t *symbol;
    const char16_t *subtitle;
};

constexpr SectionTexts sectionTexts[] = {
    {SettingsSection::general, u"General", u"switch.2", u"Access, startup, and live app state."},
    {SettingsSection::shortcuts, u"Shortcuts", u"keyboard",
     u"Choose how Pellora opens and responds to keys."},
    {SettingsSection::history, u"History", u"clock.arrow.circlepath",
     u"Control storage size and clear saved clips."},
    {SettingsSection::privacy, u"Privacy", u"lock", u"Choose what Pellora is allowed to save."},
    {SettingsSection::features, u"Features", u"sparkles",
     u"Configure local recognition, queues, and snippets."},
    {SettingsSection::ecosystem, u"Ecosystem", u"externaldrive.connected.to.line.below",
     u"Backups, and automation through D-Bus and pellora --intent."},
    {SettingsSection::about, u"About", u"info.circle", u"App identity and version."},
};

const SectionTexts &textsOf(SettingsSection section)
{
    return sectionTexts[static_cast<int>(section)];
}

} // namespace

QString rawValue(SettingsSection section)
{
    return QString::fromUtf16(textsOf(section).title);
}

QString title(SettingsSection section)
{
    return rawValue(section);
}

std::optional<SettingsSection> settingsSectionFromRawValue(QStringView raw)
{
    for (const SectionTexts &texts : sectionTexts) {
        if (raw == QStringView(texts.title))
            return texts.section;
    }
    return std::nullopt;
}

QString symbolName(SettingsSection section)
{
    return QString::fromUtf16(textsOf(section).symbol);
}

QString subtitle(SettingsSection section)
{
    return QString::fromUtf16(textsOf(section).subtitle);
}

} // namespace pellora
