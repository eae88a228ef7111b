#include "settings/SettingsPanes.h"

#include "settings/SettingsEnvironment.h"

#include <QWidget>

namespace pellora {

namespace {

// An empty pane for a section whose pane is not part of this build.
QWidget *placeholderPane(SettingsSection section, QWidget *parent)
{
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("placeholderPane.") + rawValue(section));
    return pane;
}

} // namespace

QWidget *createSettingsPane(SettingsSection section, SettingsEnvironment &environment,
                            QWidget *parent)
{
    Q_UNUSED(environment);
    switch (section) {
    case SettingsSection::general:
    case SettingsSection::shortcuts:
    case SettingsSection::history:
        return placeholderPane(section, parent);
    case SettingsSection::privacy:
        return placeholderPane(section, parent);
    case SettingsSection::features:
        return placeholderPane(section, parent);
    case SettingsSection::ecosystem:
        return placeholderPane(section, parent);
    case SettingsSection::about:
        return placeholderPane(section, parent);
    }
    return placeholderPane(section, parent);
}

} // namespace pellora
