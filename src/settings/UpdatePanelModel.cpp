#include "settings/UpdatePanelModel.h"

#include "picker/AppPalette.h"
#include "services/AppUpdateTexts.h"
#include "settings/UpdatePanelTexts.h"

namespace pellora {

namespace texts = updatePanelTexts;
using Kind = AppUpdateController::UpdateStatus::Kind;

namespace {

struct Indicator {
    const NamedColor *color;
    QStringView symbol;
};

Indicator indicatorFor(Kind kind)
{
    switch (kind) {
    case Kind::available:
        return {&AppPalette::accent(), texts::availableSymbol};
    case Kind::failed:
        return {&AppPalette::warning(), texts::failedSymbol};
    case Kind::checking:
        return {&AppPalette::success(), texts::checkingSymbol};
    case Kind::idle:
    case Kind::upToDate:
        break;
    }
    return {&AppPalette::success(), texts::readySymbol};
}

// Refresh asks for a silent check: only while checks are allowed (the updater is not asked
// otherwise), nothing is being prepared and the updater can check now.
bool canRefresh(AppUpdateController &controller)
{
    return controller.allowsUpdateChecks() && !controller.isPreparingUserInitiatedUpdate() &&
           controller.updaterController().canCheckForUpdates();
}

} // namespace

QString updateMainButtonTitle(const AppUpdateController &controller)
{
    if (controller.isPreparingUserInitiatedUpdate())
        return appUpdateTexts::preparingButton.toString();
    if (controller.status().kind() != Kind::available)
        return controller.checkButtonTitle();
    return texts::updateToPrefix.toString() + controller.status().text();
}

UpdatePanelPresentation presentUpdatePanel(AppUpdateController &controller)
{
    const Kind kind = controller.status().kind();
    const bool available = kind == Kind::available;
    const Indicator indicator =
        controller.showsFeedNotConfigured()
            ? Indicator{&AppPalette::secondaryText(), texts::unavailableSymbol}
            : indicatorFor(kind);

    UpdatePanelPresentation shown;
    shown.indicatorColor = indicator.color;
    shown.indicatorSymbol = indicator.symbol.toString();
    shown.title = controller.statusTitle();
    shown.detail = controller.statusDetail();
    shown.mainButtonTitle = updateMainButtonTitle(controller);
    shown.mainButtonSymbol =
        (available ? texts::availableSymbol : texts::checkingSymbol).toString();
    shown.mainButtonEnabled = controller.canStartUpdateCheck();
    shown.showsDownloadAndRefresh = available;
    shown.refreshEnabled = available && canRefresh(controller);
    return shown;
}

} // namespace pellora
