#pragma once

#include "services/AppUpdateController.h"

#include <QString>

namespace pellora {

class NamedColor;

// What the update panel shows for the update controller's state: its indicator, texts and the
// row of update actions. Read again at every change of the controller.
struct UpdatePanelPresentation {
    const NamedColor *indicatorColor = nullptr;
    QString indicatorSymbol;
    QString title;
    QString detail;

    QString mainButtonTitle;
    QString mainButtonSymbol;
    bool mainButtonEnabled = false;

    // The download link and the refresh button, only while an update is available.
    bool showsDownloadAndRefresh = false;
    bool refreshEnabled = false;
};

// Not const: the enabled states may make the controller's updater on first use.
UpdatePanelPresentation presentUpdatePanel(AppUpdateController &controller);

// The title of the main button: "Preparing..." while an update is being prepared, the
// controller's check title while none is available, else "Update to <version>".
QString updateMainButtonTitle(const AppUpdateController &controller);

} // namespace pellora
