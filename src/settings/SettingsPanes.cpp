#include "settings/SettingsPanes.h"

#include "settings/AboutSettingsView.h"
#include "settings/EcosystemSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/HistorySettingsView.h"
#include "settings/SettingsEnvironment.h"
#include "settings/ShortcutSettingsView.h"
#include "viewmodel/ViewModel.h"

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
    switch (section) {
    case SettingsSection::general:
        return new GeneralSettingsView(environment, parent);
    case SettingsSection::shortcuts:
        return new ShortcutSettingsView(environment, parent);
    case SettingsSection::history:
        return new HistorySettingsView(environment, parent);
    case SettingsSection::privacy:
        return placeholderPane(section, parent);
    case SettingsSection::features:
        return placeholderPane(section, parent);
    case SettingsSection::ecosystem:
        return new EcosystemSettingsView(environment.viewModel, EcosystemDialogs::desktop(),
                                         parent);
    case SettingsSection::about:
        return new AboutSettingsView(
            environment.updateController,
            [&viewModel = environment.viewModel] { viewModel.setIsOnboardingPresented(true); },
            parent);
    }
    return placeholderPane(section, parent);
}

} // namespace pellora
