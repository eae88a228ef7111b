// The General pane: its presentation for every permission state, and the pane offscreen.
#include "SettingsFixture.h"
#include "picker/PickerTexts.h"
#include "platform/accessibilitybus/InMemoryAccessibilityBus.h"
#include "settings/GeneralSettingsPresentation.h"
#include "settings/GeneralSettingsView.h"
#include "settings/MessagePanel.h"
#include "settings/SettingsControls.h"
#include "settings/StatusRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace pellora {
namespace {

namespace texts = generalSettingsTexts;
using Guidance = GeneralSettingsPresentation::Guidance;
using settingstest::SettingsTest;

TEST(GeneralSettingsPresentationTest, PermissionPanelForEachState)
{
    const struct {
        const char *name;
        PelloraPermissionSnapshot permissions;
        QString headline;
        const NamedColor *headlineColor;
        QString grant;
        QString posting;
        bool secureRow;
        Guidance guidance;
        bool allowButton;
        bool actionRow;
        bool secureCheckAgain;
    } cases[] = {
        {"untrusted, secure input",
         {false, false, true},
         u"Permission Required"_qs,
         &AppPalette::warning(),
         u"Not Allowed"_qs,
         u"Blocked"_qs,
         true,
         Guidance::grant,
         true,
         true,
         false},
        // Unable to post decides before Secure Input.
        {"trusted, cannot post, secure input",
         {true, false, true},
         u"Refreshing Permission"_qs,
         &AppPalette::warning(),
         u"Allowed"_qs,
         u"Blocked"_qs,
         true,
         Guidance::grant,
         false,
         true,
         false},
        {"trusted, can post, secure input",
         {true, true, true},
         u"Temporarily Blocked"_qs,
         &AppPalette::warning(),
         u"Allowed"_qs,
         u"Available"_qs,
         true,
         Guidance::secureInput,
         false,
         false,
         true},
        {"ready",
         {true, true, false},
         u"Ready"_qs,
         &AppPalette::success(),
         u"Allowed"_qs,
         u"Available"_qs,
         false,
         Guidance::none,
         false,
         false,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const GeneralSettingsPresentation shown =
            presentGeneralSettings({c.permissions, true, false, {}, {}});
        EXPECT_EQ(shown.automaticPaste.value, c.headline);
        EXPECT_EQ(shown.automaticPaste.color, c.headlineColor);
        EXPECT_EQ(shown.accessibilityGrant.value, c.grant);
        EXPECT_EQ(shown.keyboardEventPosting.value, c.posting);
        EXPECT_EQ(shown.secureInput.has_value(), c.secureRow);
        EXPECT_EQ(shown.guidance, c.guidance);
        EXPECT_EQ(shown.showsAllowAccessibility, c.allowButton);
        EXPECT_EQ(shown.showsPermissionActions, c.actionRow);
        EXPECT_EQ(shown.showsSecureInputCheckAgain, c.secureCheckAgain);
    }

    const GeneralSettingsPresentation ready =
        presentGeneralSettings({{true, true, false}, true, false, {}, {}});
    EXPECT_EQ(ready.explanation,
              u"Pellora can return to the previous app and paste the selected item."_qs);
    EXPECT_EQ(ready.automaticPaste.symbolName, u"checkmark.circle.fill"_qs);
    EXPECT_TRUE(ready.guidanceText.isEmpty());
    const GeneralSettingsPresentation untrusted =
        presentGeneralSettings({{false, false, false}, true, false, {}, {}});
    EXPECT_EQ(untrusted.accessibilityGrant,
              (StatusRowContent{u"X11 Session Access"_qs, u"Not Allowed"_qs,
                                &AppPalette::secondaryText(), u"exclamationmark.circle"_qs}));
    EXPECT_EQ(untrusted.keyboardEventPosting.symbolName, u"keyboard.badge.exclamationmark"_qs);
    EXPECT_TRUE(untrusted.explanation.contains(u"Ctrl+V sent through XTEST"_qs));
    EXPECT_EQ(presentGeneralSettings({{true, true, true}, true, false, {}, {}}).secureInput,
              (StatusRowContent{u"Secure Input"_qs, u"Active in Another App"_qs,
                                &AppPalette::warning(), u"lock.fill"_qs}));
}

TEST(GeneralSettingsPresentationTest, MonitoringNoteAndMessages)
{
    const GeneralSettingsPresentation off =
        presentGeneralSettings({{true, true, false}, false, true, u"No autostart"_qs, {}});
    EXPECT_EQ(off.monitoring, (StatusRowContent{u"Monitoring"_qs, u"Paused"_qs,
                                                &AppPalette::accent(), u"pause.circle"_qs}));
    EXPECT_TRUE(off.showsAccessibilityModeNote);
    EXPECT_EQ(off.loginItemMessage, u"No autostart"_qs);
    EXPECT_EQ(off.lastErrorMessage, std::nullopt);
    const GeneralSettingsPresentation on =
        presentGeneralSettings({{true, true, false}, true, false, {}, u"Paste failed"_qs});
    EXPECT_EQ(on.monitoring, (StatusRowContent{u"Monitoring"_qs, u"Active"_qs,
                                               &AppPalette::success(), u"waveform.path.ecg"_qs}));
    EXPECT_FALSE(on.showsAccessibilityModeNote);
    EXPECT_EQ(on.lastErrorMessage, u"Paste failed"_qs);
}

TEST(GeneralSettingsPresentationTest, AccessibilityBusRowForEachState)
{
    const StatusRowContent off{u"Accessibility Bus"_qs, u"Off"_qs, &AppPalette::secondaryText(),
                               u"exclamationmark.circle"_qs};
    const struct {
        std::optional<AccessibilityBusState> bus;
        std::optional<StatusRowContent> row;
    } cases[] = {
        // Not known: no row at all rather than a guess.
        {std::nullopt, std::nullopt},
        {AccessibilityBusState::on,
         StatusRowContent{u"Accessibility Bus"_qs, u"On"_qs, &AppPalette::success(),
                          u"checkmark.circle.fill"_qs}},
        {AccessibilityBusState::off, off},
        {AccessibilityBusState::notInstalled,
         StatusRowContent{u"Accessibility Bus"_qs, u"Not Installed"_qs,
                          &AppPalette::secondaryText(), u"exclamationmark.circle"_qs}},
    };
    for (const auto &c : cases) {
        GeneralSettingsState state{{true, true, false}, true, false, {}, {}};
        state.accessibilityBus = c.bus;
        EXPECT_EQ(presentGeneralSettings(state).accessibilityBus, c.row);
    }
}

class GeneralSettingsViewTest : public SettingsTest {
protected:
    std::unique_ptr<GeneralSettingsView> showPane()
    {
        auto pane = std::make_unique<GeneralSettingsView>(environment());
        pane->resize(520, 700);
        pane->show();
        return pane;
    }
    static bool shows(const QWidget *pane, const QString &name)
    {
        const QWidget *widget = named(pane, name);
        return widget && widget->isVisibleTo(pane);
    }
};

TEST_F(GeneralSettingsViewTest, ShowingThePaneReadsPermissionsAndWritesNothing)
{
    takeEvents();
    const QStringList keysBefore = defaults.keys();
    permissions = {false, false, true};
    auto pane = showPane();
    // The permissions were read afresh without a prompt.
    EXPECT_EQ(permissionPrompts, 0);
    EXPECT_EQ(named<StatusRow>(pane.get(), u"automaticPasteRow"_qs)->value(),
              u"Permission Required"_qs);
    EXPECT_TRUE(shows(pane.get(), u"secureInputRow"_qs));
    EXPECT_TRUE(shows(pane.get(), u"allowAccessibilityButton"_qs));
    EXPECT_TRUE(shows(pane.get(), u"checkAgainButton"_qs));
    EXPECT_FALSE(shows(pane.get(), u"loginItemPanel"_qs));
    EXPECT_FALSE(shows(pane.get(), u"lastErrorPanel"_qs));
    for (const auto &event : takeEvents())
        EXPECT_NE(event.name, u"setting_changed"_qs);
    EXPECT_EQ(defaults.keys(), keysBefore);

    // The state changes while the pane is open.
    permissions = {true, true, false};
    viewModel->refreshPermissions(false, false);
    EXPECT_EQ(named<StatusRow>(pane.get(), u"automaticPasteRow"_qs)->value(), u"Ready"_qs);
    EXPECT_FALSE(shows(pane.get(), u"secureInputRow"_qs));
    EXPECT_FALSE(shows(pane.get(), u"permissionActions"_qs));
    EXPECT_FALSE(shows(pane.get(), u"permissionGuidance"_qs));
}

TEST_F(GeneralSettingsViewTest, TheAccessibilityBusRowFollowsTheBusWhileThePaneIsOpen)
{
    EXPECT_FALSE(shows(showPane().get(), u"accessibilityBusRow"_qs));

    InMemoryAccessibilityBus bus(AccessibilityBusState::off);
    environment().accessibilityBus = &bus;
    auto pane = showPane();
    auto *row = named<StatusRow>(pane.get(), u"accessibilityBusRow"_qs);
    EXPECT_TRUE(shows(pane.get(), u"accessibilityBusRow"_qs));
    EXPECT_EQ(row->value(), u"Off"_qs);
    bus.setState(AccessibilityBusState::on);
    EXPECT_EQ(row->value(), u"On"_qs);
    EXPECT_EQ(&row->color(), &AppPalette::success());
}

TEST_F(GeneralSettingsViewTest, PermissionButtonsAskAsDescribed)
{
    permissions = {false, false, false};
    auto pane = showPane();
    takeEvents();
    QTest::mouseClick(named<QPushButton>(pane.get(), u"allowAccessibilityButton"_qs),
                      Qt::LeftButton);
    EXPECT_EQ(permissionPrompts, 1);
    const auto events = takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().name, u"permission_action"_qs);
    EXPECT_EQ(events.front().parameters.value(u"action"_qs), u"accessibility_requested"_qs);

    QTest::mouseClick(named<QPushButton>(pane.get(), u"checkAgainButton"_qs), Qt::LeftButton);
    EXPECT_EQ(permissionPrompts, 1);
}

TEST_F(GeneralSettingsViewTest, TogglesAppearanceAndMessages)
{
    auto pane = showPane();
    auto *mode = named<QCheckBox>(pane.get(), u"accessibilityModeToggle"_qs);
    EXPECT_FALSE(shows(pane.get(), u"accessibilityModeNote"_qs));
    mode->click();
    EXPECT_TRUE(viewModel->accessibilityModeEnabled());
    EXPECT_TRUE(shows(pane.get(), u"accessibilityModeNote"_qs));
    mode->click();
    EXPECT_FALSE(shows(pane.get(), u"accessibilityModeNote"_qs));

    auto *appearance = named<SegmentedChoice>(pane.get(), u"appearancePicker"_qs);
    EXPECT_EQ(appearance->currentIndex(), 0);
    appearance->segment(2)->click();
    EXPECT_EQ(viewModel->appearanceMode(), PelloraAppearance::dark);

    // A failed login item: the toggle shows what the desktop reports, the panel the reason.
    loginItem.failureReason = u"The autostart folder is read-only."_qs;
    auto *login = named<QCheckBox>(pane.get(), u"launchAtLoginToggle"_qs);
    login->click();
    EXPECT_FALSE(login->isChecked());
    ASSERT_TRUE(shows(pane.get(), u"loginItemPanel"_qs));
    EXPECT_TRUE(named<MessagePanel>(pane.get(), u"loginItemPanel"_qs)
                    ->message()
                    .contains(u"The autostart folder is read-only."_qs));
    loginItem.failureReason.reset();
    login->click();
    EXPECT_TRUE(login->isChecked());
    EXPECT_FALSE(shows(pane.get(), u"loginItemPanel"_qs));

    paster.reportFailure(u"Pellora could not paste."_qs);
    EXPECT_TRUE(shows(pane.get(), u"lastErrorPanel"_qs));
    EXPECT_EQ(named<MessagePanel>(pane.get(), u"lastErrorPanel"_qs)->message(),
              u"Pellora could not paste."_qs);
}

// A screen reader works a segment through its accessible toggle action, which turns it on
// without a click: the appearance follows all the same, and only that segment stays marked.
TEST_F(GeneralSettingsViewTest, AnAppearanceSegmentsToggleActionChoosesIt)
{
    auto pane = showPane();
    auto *appearance = named<SegmentedChoice>(pane.get(), u"appearancePicker"_qs);
    for (const auto &[index, mode] : {std::pair{2, PelloraAppearance::dark},
                                      std::pair{1, PelloraAppearance::light},
                                      std::pair{0, PelloraAppearance::system}}) {
        SCOPED_TRACE(index);
        QAccessibleInterface *segment =
            QAccessible::queryAccessibleInterface(appearance->segment(index));
        ASSERT_TRUE(segment && segment->actionInterface());
        ASSERT_EQ(segment->actionInterface()->actionNames().value(0),
                  QAccessibleActionInterface::toggleAction());
        segment->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(viewModel->appearanceMode(), mode);
        EXPECT_EQ(appearance->currentIndex(), index);
    }
}

} // namespace
} // namespace pellora
