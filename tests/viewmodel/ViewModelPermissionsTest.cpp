// Permission refresh with its one post-event request per grant, automatic-paste availability,
// the login item switch and the accessibility settings request.
#include "viewmodel/ViewModelFixture.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/loginitem/XdgAutostartLoginItem.h"

#include <QFile>
#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

using Availability = AutomaticPasteAvailability;

class ViewModelPermissionsTest : public ViewModelTest {};

TEST_F(ViewModelPermissionsTest, AvailabilityFollowsTheSnapshotInOrder)
{
    struct Case {
        PelloraPermissionSnapshot snapshot;
        Availability availability;
    };
    const Case cases[] = {
        {{true, true, false}, Availability::ready},
        {{false, true, false}, Availability::accessibilityRequired},
        {{false, false, true}, Availability::accessibilityRequired},
        {{true, false, false}, Availability::restartRequired},
        {{true, false, true}, Availability::restartRequired},
        {{true, true, true}, Availability::secureInputActive},
    };
    ViewModel &model = makeViewModel();
    for (const Case &c : cases) {
        model.setPermissionSnapshot(c.snapshot);
        EXPECT_EQ(model.automaticPasteAvailability(), c.availability)
            << c.snapshot.accessibilityTrusted << c.snapshot.canPostKeyboardEvents
            << c.snapshot.secureInputEnabled;
    }
}

TEST_F(ViewModelPermissionsTest, PostEventAccessIsAskedOncePerGrantAndItsAnswerStands)
{
    permissions = {true, false, false}; // trusted, the desktop still reports no posting
    ViewModel &model = makeViewModel();
    int published = 0;
    QObject::connect(&model, &ViewModel::permissionSnapshotChanged, [&] { ++published; });

    // Granted: the answer stands in for the report that stays negative until a restart.
    postEventAccessAnswer = true;
    model.refreshPermissions(false, false);
    EXPECT_EQ(postEventAccessRequests, 1);
    EXPECT_EQ(model.permissionSnapshot(), (PelloraPermissionSnapshot{true, true, false}));
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::ready);
    model.refreshPermissions(false, false);
    model.refreshPermissions(false, false);
    EXPECT_EQ(postEventAccessRequests, 1);
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::ready);
    EXPECT_EQ(published, 3); // assigned on every call

    // A retry asks again; refused, it stays refused until the next retry.
    postEventAccessAnswer = false;
    model.refreshPermissions(false, true);
    EXPECT_EQ(postEventAccessRequests, 2);
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::restartRequired);
    model.refreshPermissions(true, false);
    EXPECT_EQ(postEventAccessRequests, 2);
    EXPECT_EQ(permissionPrompts, 1);
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::restartRequired);

    // Trust withdrawn and granted again: the next refresh may ask once more.
    permissions = {false, false, true};
    model.refreshPermissions(false, false);
    EXPECT_EQ(model.permissionSnapshot(), (PelloraPermissionSnapshot{false, false, true}));
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::accessibilityRequired);
    permissions = {true, false, false};
    postEventAccessAnswer = true;
    model.refreshPermissions(false, false);
    EXPECT_EQ(postEventAccessRequests, 3);
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::ready);
    EXPECT_EQ(permissionPrompts, 1);
}

TEST_F(ViewModelPermissionsTest, TheSecondReadingAfterTheRequestDecidesWithoutAskingAgain)
{
    // Not trusted at start-up, so start-up asks for nothing; trusted afterwards.
    permissions = {false, false, false};
    ViewModel &model = makeViewModel();
    permissions = {true, false, false};

    // The request makes the desktop report posting at once.
    onPostEventAccessRequest = [this] { permissions = {true, true, true}; };
    postEventAccessAnswer = false;
    model.refreshPermissions(false, false);
    EXPECT_EQ(model.permissionSnapshot(), (PelloraPermissionSnapshot{true, true, true}));
    EXPECT_EQ(model.automaticPasteAvailability(), Availability::secureInputActive);

    // The trust is lost during the request: nothing asked, the report as read.
    permissions = {true, false, false};
    onPostEventAccessRequest = [this] { permissions = {false, false, false}; };
    model.refreshPermissions(false, true);
    EXPECT_EQ(postEventAccessRequests, 2);
    EXPECT_EQ(model.permissionSnapshot(), (PelloraPermissionSnapshot{false, false, false}));
    onPostEventAccessRequest = nullptr;
    permissions = {true, false, false};
    model.refreshPermissions(false, false);
    EXPECT_EQ(postEventAccessRequests, 3);
}

TEST_F(ViewModelPermissionsTest, LoginItemSwitchReportsTheRequestAndShowsTheRealState)
{
    struct Case {
        const char *name;
        LoginItemStatus before;
        bool requested;
        std::optional<QString> failure;
        int registrations;
        int unregistrations;
        bool enabledAfter;
        std::optional<QString> error;
        const char *result;
    };
    const QString reason = u"The autostart folder is read-only."_qs;
    const Case cases[] = {
        {"register", LoginItemStatus::notRegistered, true, {}, 1, 0, true, {}, "success"},
        {"already registered", LoginItemStatus::enabled, true, {}, 0, 0, true, {}, "success"},
        {"unregister", LoginItemStatus::enabled, false, {}, 0, 1, false, {}, "success"},
        {"already off", LoginItemStatus::notRegistered, false, reason, 0, 0, false, {}, "success"},
        {"register fails", LoginItemStatus::notRegistered, true, reason, 1, 0, false,
         LoginItemError(LoginItemError::Case::registrationFailed, reason).errorDescription(),
         "failed"},
        {"unregister fails", LoginItemStatus::enabled, false, reason, 0, 1, true,
         LoginItemError(LoginItemError::Case::unregistrationFailed, reason).errorDescription(),
         "failed"},
    };
    ViewModel &model = makeViewModel();
    for (const Case &c : cases) {
        loginItem = InMemoryLoginItem();
        loginItem.currentStatus = c.before;
        loginItem.failureReason = c.failure;
        model.setLaunchAtLoginError(u"earlier failure"_qs);
        model.setLaunchAtLoginEnabled(!c.enabledAfter);
        takeEvents();
        model.setLaunchAtLogin(c.requested);
        EXPECT_EQ(loginItem.registrations, c.registrations) << c.name;
        EXPECT_EQ(loginItem.unregistrations, c.unregistrations) << c.name;
        EXPECT_EQ(model.launchAtLoginEnabled(), c.enabledAfter) << c.name;
        EXPECT_EQ(model.launchAtLoginError(), c.error) << c.name;
        EXPECT_EQ(takeEvents(),
                  (std::vector<Event>{{u"setting_changed"_qs,
                                       {{u"setting"_qs, u"launch_at_login"_qs},
                                        {u"enabled"_qs, c.requested ? 1 : 0},
                                        {u"result"_qs, QString::fromLatin1(c.result)}}}}))
            << c.name;
    }
}

TEST_F(ViewModelPermissionsTest, TheAutostartEntryIsWrittenPrivatelyAndRemoved)
{
    const QString folder = fileSystem.path(u"config dir/autostart"_qs);
    XdgAutostartLoginItem autostart(fileSystem, u"/opt/Pellora 100%/pellora"_qs, folder);
    environmentLoginItem = &autostart;
    ViewModel &model = makeViewModel();

    model.setLaunchAtLogin(true);
    EXPECT_TRUE(model.launchAtLoginEnabled());
    EXPECT_FALSE(model.launchAtLoginError());
    const QString file = autostart.filePath();
    ASSERT_TRUE(fileSystem.exists(file));
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_TRUE(fileSystem.readFile(file).contains(
        "Exec=" + desktopEntryExecValue({u"/opt/Pellora 100%/pellora"_qs}).toUtf8() + "\n"));

    model.setLaunchAtLogin(false);
    EXPECT_FALSE(model.launchAtLoginEnabled());
    EXPECT_FALSE(fileSystem.exists(file));
}

TEST_F(ViewModelPermissionsTest, AccessibilitySettingsAreReportedAndNothingIsOpened)
{
    ViewModel &model = makeViewModel();
    model.openAccessibilitySettings();
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{{u"permission_action"_qs,
                                   {{u"action"_qs, u"accessibility_settings_opened"_qs}}}}));
    EXPECT_TRUE(desktopOpener.openedUrls.isEmpty());
}

} // namespace
} // namespace pellora::viewmodeltest
