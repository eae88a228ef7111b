// The update panel for each state of the update controller: indicator, texts, the main button
// and the download and refresh controls.
#include "settings/UpdatePanelModel.h"
#include "ScriptedUpdateController.h"
#include "picker/AppPalette.h"

#include <gtest/gtest.h>

namespace pellora::settingstest {
namespace {

struct PanelCase {
    const char *name;
    UpdateState state;
    const NamedColor &color;
    const char *symbol;
    const char *title;
    const char *detail;
    const char *button;
    const char *buttonSymbol;
    bool buttonEnabled;
    bool showsDownloadAndRefresh;
    bool refreshEnabled;
};

void PrintTo(const PanelCase &c, std::ostream *out)
{
    *out << c.name;
}

class UpdatePanelPerStatus : public ::testing::TestWithParam<PanelCase> {};

TEST_P(UpdatePanelPerStatus, ShowsTheStatus)
{
    const PanelCase &c = GetParam();
    ScriptedUpdateController updates(c.state);
    const UpdatePanelPresentation shown = presentUpdatePanel(updates.controller());
    EXPECT_EQ(shown.indicatorColor->name(), c.color.name());
    EXPECT_EQ(shown.indicatorSymbol, QString::fromUtf8(c.symbol));
    EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
    if (c.detail) { // a failure's detail is its own text (below)
        EXPECT_EQ(shown.detail, QString::fromUtf8(c.detail));
    }
    EXPECT_EQ(shown.mainButtonTitle, QString::fromUtf8(c.button));
    EXPECT_EQ(shown.mainButtonSymbol, QString::fromUtf8(c.buttonSymbol));
    EXPECT_EQ(shown.mainButtonEnabled, c.buttonEnabled);
    EXPECT_EQ(shown.showsDownloadAndRefresh, c.showsDownloadAndRefresh);
    EXPECT_EQ(shown.refreshEnabled, c.refreshEnabled);
}

const char *const check = "arrow.triangle.2.circlepath";
const char *const download = "arrow.down.circle.fill";

INSTANTIATE_TEST_SUITE_P(
    States, UpdatePanelPerStatus,
    ::testing::Values(
        PanelCase{"Idle", UpdateState::idle, AppPalette::success(), "checkmark.circle.fill",
                  "Ready", "Updates are ready to check.", "Check for Updates", check, true, false,
                  false},
        PanelCase{"Checking", UpdateState::checking, AppPalette::success(), check, "Checking",
                  "Checking for updates...", "Checking...", check, true, false, false},
        PanelCase{"UpToDate", UpdateState::upToDate, AppPalette::success(), "checkmark.circle.fill",
                  "Up to date", "Pellora is up to date.", "Check for Updates", check, true, false,
                  false},
        PanelCase{"Available", UpdateState::available, AppPalette::accent(), download,
                  "Update available", "Version 2.0 is available.", "Update to 2.0", download, true,
                  true, true},
        PanelCase{"PreparingAvailable", UpdateState::preparingAvailable, AppPalette::accent(),
                  download, "Update available", "Preparing version 2.0...", "Preparing...",
                  download, false, true, false},
        PanelCase{"Failed", UpdateState::failed, AppPalette::warning(),
                  "exclamationmark.triangle.fill", "Update check failed", nullptr,
                  "Check for Updates", check, true, false, false},
        // An interface-test run: the main button is disabled whatever the status.
        PanelCase{"ChecksNotAllowed", UpdateState::checksNotAllowed, AppPalette::success(),
                  "checkmark.circle.fill", "Ready", "Updates are ready to check.",
                  "Check for Updates", check, false, false, false},
        // One state, not a green "Ready" beside a disabled button.
        PanelCase{"FeedNotConfigured", UpdateState::feedNotConfigured, AppPalette::secondaryText(),
                  "exclamationmark.circle", "Not configured",
                  "Update checks are not configured in this build.", "Check for Updates", check,
                  false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UpdatePanel, FailedDetailIsTheFailure)
{
    ScriptedUpdateController updates(UpdateState::failed);
    EXPECT_EQ(presentUpdatePanel(updates.controller()).detail,
              UpdaterError(UpdaterError::Kind::feedDownloadFailed).errorDescription());
}

TEST(UpdatePanel, BusyUpdaterDisablesCheckingAndRefresh)
{
    ScriptedUpdateController updates(UpdateState::upToDate);
    updates.updater()->canCheck = false;
    EXPECT_FALSE(presentUpdatePanel(updates.controller()).mainButtonEnabled);

    ScriptedUpdateController available(UpdateState::available);
    available.updater()->canCheck = false;
    const UpdatePanelPresentation shown = presentUpdatePanel(available.controller());
    EXPECT_TRUE(shown.mainButtonEnabled); // the known update can still be asked for
    EXPECT_FALSE(shown.refreshEnabled);
}

} // namespace
} // namespace pellora::settingstest
