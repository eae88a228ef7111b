// The About pane as a widget: identity, the guide button, the silent check at each appearance,
// the update panel following the controller, and the state of a build without a feed.
#include "settings/AboutSettingsView.h"
#include "ScriptedUpdateController.h"
#include "settings/AboutSettingsModel.h"
#include "settings/LinkRow.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace pellora::settingstest {
namespace {

template <typename T> T *find(const QWidget &pane, const char *name)
{
    T *found = pane.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(AboutSettingsView, ShowsIdentityAndLinksAndOpensTheGuide)
{
    ScriptedUpdateController updates(UpdateState::upToDate);
    int guideOpened = 0;
    AboutSettingsView pane(&updates.controller(), [&] { ++guideOpened; });
    EXPECT_EQ(find<QLabel>(pane, "versionLine")->text(),
              versionLine(appVersionString(), appBuildNumber()));
    EXPECT_EQ(find<LinkRow>(pane, "websiteLink")->link(), websiteAddress());
    EXPECT_EQ(find<LinkRow>(pane, "developerLink")->link(), developerAddress());
    EXPECT_EQ(pane.findChild<QWidget *>(QStringLiteral("feedNotConfigured")), nullptr);

    find<QPushButton>(pane, "privacyGuideButton")->click();
    EXPECT_EQ(guideOpened, 1);
}

TEST(AboutSettingsView, EachAppearanceAsksForASilentCheck)
{
    ScriptedUpdateController updates(UpdateState::upToDate);
    AboutSettingsView pane(&updates.controller(), {});
    const int before = updates.updater()->silentChecks;
    pane.show();
    EXPECT_EQ(updates.updater()->silentChecks, before + 1);
    pane.hide();
    pane.show();
    EXPECT_EQ(updates.updater()->silentChecks, before + 2);
}

TEST(AboutSettingsView, UpdatePanelFollowsTheController)
{
    ScriptedUpdateController updates(UpdateState::checking);
    AboutSettingsView pane(&updates.controller(), {});
    pane.show();
    auto *button = find<QPushButton>(pane, "updateButton");
    EXPECT_EQ(button->text(), QStringLiteral("Checking..."));
    EXPECT_TRUE(find<QPushButton>(pane, "downloadLink")->isHidden());

    updates.updater()->finishWithUpdate(
        {QStringLiteral("2.0"), QUrl(QStringLiteral("https://updates.example.org")), {}});
    EXPECT_EQ(find<QLabel>(pane, "updateTitle")->text(), QStringLiteral("Update available"));
    EXPECT_EQ(button->text(), QStringLiteral("Update to 2.0"));
    EXPECT_FALSE(find<QPushButton>(pane, "downloadLink")->isHidden());
    EXPECT_FALSE(find<QPushButton>(pane, "refreshButton")->isHidden());
}

// The panel alone says that this build checks for nothing: no second notice beside it.
TEST(AboutSettingsView, BuildWithoutFeedShowsOneNotConfiguredState)
{
    ScriptedUpdateController updates(UpdateState::feedNotConfigured);
    AboutSettingsView pane(&updates.controller(), {});
    pane.show();
    EXPECT_FALSE(find<QPushButton>(pane, "updateButton")->isEnabled());
    EXPECT_EQ(find<QLabel>(pane, "updateTitle")->text(), QStringLiteral("Not configured"));
    EXPECT_EQ(pane.findChild<QWidget *>(QStringLiteral("feedNotConfigured")), nullptr);
}

} // namespace
} // namespace pellora::settingstest
