// The settings window on a real X server with each of its General, Shortcuts and History panes,
// light and dark, checked on its pixels. The pictures are kept in the build folder
// (screenshots/settings) for people to look at.
#include "SettingsFixture.h"
#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "settings/BrandMark.h"
#include "settings/ContentView.h"
#include "settings/MetricTile.h"
#include "settings/SidebarButton.h"
#include "settings/StatusRow.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <ostream>

namespace pellora {
namespace {

using test::WindowShot;
using viewmodeltest::textItem;

class KeepPicturesInTheBuild : public ::testing::Environment {
public:
    void SetUp() override { test::keepScreenshotsIn(PELLORA_SETTINGS_SCREENSHOTS); }
};
const auto *const keepPictures = ::testing::AddGlobalTestEnvironment(new KeepPicturesInTheBuild);

struct PaneShot {
    SettingsSection section;
    PelloraAppearance appearance;
    // A state that shows the pane's warnings and messages.
    bool withProblems = false;
};

void PrintTo(const PaneShot &shot, std::ostream *out)
{
    *out << rawValue(shot.section).toStdString() << "-" << rawValue(shot.appearance).toStdString()
         << (shot.withProblems ? "-problems" : "");
}

class SettingsOnScreenTest : public settingstest::SettingsTest,
                             public ::testing::WithParamInterface<PaneShot> {
protected:
    void SetUp() override
    {
        storeItems(
            {textItem(u"Weekly standup notes"_qs, clock.now().adding(-3600)),
             textItem(u"https://example.org/pellora/release-notes"_qs, clock.now().adding(-600)),
             textItem(u"Meeting moved to Thursday"_qs, clock.now().adding(-60))});
        makeViewModel();
        // As the application does: one style and palette for every window.
        applyApplicationAppearance(GetParam().appearance);
        viewModel->setAppearanceMode(GetParam().appearance);
        viewModel->setIsHoldToOpenEnabled(true);
        if (GetParam().withProblems) {
            permissions = {false, false, true};
            viewModel->setLaunchAtLoginError(u"Pellora could not be set to open at login: "
                                             u"the autostart folder is read-only."_qs);
            paster.reportFailure(u"Pellora could not paste into the previous application."_qs);
            viewModel->setGlobalShortcutError(u"Alt+Tab is reserved by the window switcher."_qs);
            viewModel->setPersistenceError(u"Clipboard history storage is unavailable."_qs);
        }
        window = std::make_unique<ContentView>(environment());
        window->selectSection(GetParam().section);
        window->show();
        ASSERT_TRUE(test::waitUntilOnScreen(window.get()));
        std::ostringstream name;
        PrintTo(GetParam(), &name);
        shot = test::grabWindowWithFrame(window.get(), QString::fromStdString(name.str()));
        ASSERT_FALSE(shot.savedPath.isEmpty()) << "no picture saved";
    }

    ColorScheme scheme() const
    {
        return GetParam().appearance == PelloraAppearance::dark ? ColorScheme::dark
                                                                : ColorScheme::light;
    }
    QRect regionOf(const QString &name) const
    {
        const QWidget *widget = window->findChild<QWidget *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget ? shot.regionOf(widget) : QRect();
    }

    std::unique_ptr<ContentView> window;
    WindowShot shot;
};

TEST_P(SettingsOnScreenTest, ShowsSidebarHeaderAndPane)
{
    const ColorScheme drawn = scheme();
    EXPECT_TRUE(test::isNotBlank(shot));
    const QRect whole = shot.regionOf(window.get());
    const QColor background = AppPalette::windowBackground().in(drawn);
    EXPECT_GT(test::pixelsNear(shot.image, whole, background, 12),
              whole.width() * whole.height() / 2)
        << "the window background does not fill the window";

    // The brand mark and the selected row with its accent symbol and mark.
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(window->findChild<BrandMark *>())));
    const QRect selectedRow = regionOf(u"sidebar."_qs + rawValue(GetParam().section));
    EXPECT_GT(test::pixelsNear(shot.image, selectedRow, AppPalette::accent().in(drawn)), 20)
        << "the selected row shows no accent";
    // Title text in the primary colour of the scheme.
    const QRect title = regionOf(u"sectionTitle"_qs);
    EXPECT_GT(test::pixelsNear(shot.image, title, AppPalette::primaryText(drawn), 80), 30)
        << "the section title is not drawn in the scheme's text colour";
    EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"sectionSubtitle"_qs)));
    EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"updateStatusRow"_qs)));

    switch (GetParam().section) {
    case SettingsSection::general: {
        const QRect paste = regionOf(u"automaticPasteRow"_qs);
        const NamedColor &state =
            GetParam().withProblems ? AppPalette::warning() : AppPalette::success();
        EXPECT_GT(test::pixelsNear(shot.image, paste, state.in(drawn)), 15)
            << "the paste state's symbol is not in its colour";
        if (GetParam().withProblems) {
            for (const QString &name : {u"secureInputRow"_qs, u"allowAccessibilityButton"_qs,
                                        u"checkAgainButton"_qs, u"permissionGuidance"_qs})
                EXPECT_TRUE(test::isNotBlank(shot, regionOf(name))) << name.toStdString();
        }
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"monitoringRow"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"launchAtLoginToggle"_qs)));
        break;
    }
    case SettingsSection::shortcuts:
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"shortcutRecorderButton"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"holdDelaySlider"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"visibleMenuItemsStepper"_qs)));
        if (GetParam().withProblems) {
            EXPECT_GT(test::pixelsNear(shot.image, regionOf(u"globalShortcutError"_qs),
                                       AppPalette::warning().in(drawn), 60),
                      20)
                << "the shortcut failure is not in the warning colour";
        }
        break;
    case SettingsSection::history: {
        auto *items = window->findChild<MetricTile *>(u"itemsTile"_qs);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->value(), u"3"_qs);
        EXPECT_GT(
            test::pixelsNear(shot.image, shot.regionOf(items), AppPalette::primaryText(drawn), 80),
            20)
            << "the item count is not drawn";
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"storageTile"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"clearHistoryMenu"_qs)));
        if (GetParam().withProblems) {
            EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"storageProblemPanel"_qs)));
        }
        // Every control keeps its height, the storage problem's panel or not: the pane
        // scrolls rather than squash them.
        for (const QString &name : {u"maximumItemsStepper"_qs, u"maximumItemSizePicker"_qs,
                                    u"retentionPicker"_qs, u"maximumTotalStoragePicker"_qs,
                                    u"clearHistoryMenu"_qs}) {
            const auto *control = window->findChild<QWidget *>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            QList<const QWidget *> parts{control};
            for (const QAbstractButton *button : control->findChildren<QAbstractButton *>())
                parts.append(button);
            for (const QWidget *part : parts) {
                EXPECT_GE(part->height(), part->sizeHint().height())
                    << name.toStdString() << " " << part->metaObject()->className()
                    << " is squashed";
            }
        }
        break;
    }
    default:
        break;
    }
}

const PaneShot shots[] = {
    {SettingsSection::general, PelloraAppearance::light},
    {SettingsSection::general, PelloraAppearance::dark},
    {SettingsSection::shortcuts, PelloraAppearance::light},
    {SettingsSection::shortcuts, PelloraAppearance::dark},
    {SettingsSection::history, PelloraAppearance::light},
    {SettingsSection::history, PelloraAppearance::dark},
    {SettingsSection::general, PelloraAppearance::light, true},
    {SettingsSection::shortcuts, PelloraAppearance::dark, true},
    {SettingsSection::history, PelloraAppearance::light, true},
};
INSTANTIATE_TEST_SUITE_P(Panes, SettingsOnScreenTest, ::testing::ValuesIn(shots));

} // namespace
} // namespace pellora
