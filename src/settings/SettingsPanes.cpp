#include "settings/SettingsPanes.h"

#include "platform/clock/Clock.h"
#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/XdgWorkspace.h"
#include "settings/AboutSettingsView.h"
#include "settings/EcosystemSettingsView.h"
#include "settings/FeatureSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/HistorySettingsView.h"
#include "settings/PrivacySettingsView.h"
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

// The desktop's own services, for a window whose opener names none.
const Clock &clockOf(const SettingsEnvironment &environment)
{
    static const SystemClock systemClock;
    return environment.clock ? *environment.clock : systemClock;
}

const Workspace &workspaceOf(const SettingsEnvironment &environment)
{
    static const XdgWorkspace desktopWorkspace;
    return environment.workspace ? *environment.workspace : desktopWorkspace;
}

InstalledApplications &installedApplicationsOf(const SettingsEnvironment &environment)
{
    static InstalledApplications desktopApplications;
    return environment.installedApplications ? *environment.installedApplications
                                             : desktopApplications;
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
        return new PrivacySettingsView(environment.viewModel, clockOf(environment),
                                       workspaceOf(environment),
                                       installedApplicationsOf(environment), parent);
    case SettingsSection::features:
        return new FeatureSettingsView(environment.viewModel, workspaceOf(environment),
                                       installedApplicationsOf(environment),
                                       environment.accessibilityBus, parent);
    case SettingsSection::ecosystem:
        return new EcosystemSettingsView(environment.viewModel, EcosystemDialogs::desktop(),
                                         parent);
    case SettingsSection::about:
        return new AboutSettingsView(
            environment.updateController,
            [&viewModel = environment.viewModel] { viewModel.openPrivacyGuide(); },
            parent);
    }
    return placeholderPane(section, parent);
}

} // namespace pellora
