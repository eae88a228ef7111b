#pragma once

#include "settings/SettingsSection.h"

class QWidget;

namespace pellora {

struct SettingsEnvironment;

// The pane of a section, made afresh each time the section is selected (its local state starts
// anew). Each pane reads the environment and keeps no setting of its own.
QWidget *createSettingsPane(SettingsSection section, SettingsEnvironment &environment,
                            QWidget *parent);

} // namespace pellora
