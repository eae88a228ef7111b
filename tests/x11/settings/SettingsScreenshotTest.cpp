// The settings window on a real X server with each of its General, Shortcuts and History panes,
// light and dark, checked on its pixels. The pictures are kept in the build folder
// (screenshots/settings) for people to look at.
#include "SettingsFixture.h"
#include "picker/AppPalette.h"
#include "settings/BrandMark.h"
#include "settings/ContentView.h"
#include "settings/MetricTile.h"
#include "settings/SidebarButton.h"
#include "settings/StatusRow.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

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
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PELLORA_SCREENSHOT_DIR"))
            qputenv("PELLORA_SCREENSHOT_DIR", PELLORA_SETTINGS_SCREENSHOTS);
    }
};
const auto *const keepPictures = ::testing::AddGlobalTestEnvironment(new KeepPicturesInTheBuild);

// How many pixels in region are close to color.
int pixelsNear(const QImage &image, const QRect &region, const QColor &color, int tolerance = 40)
{
    int count = 0;
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <=
                tolerance)
                ++count;
        }
    }
    return count;
}

struct PaneShot {
    SettingsSection section;
    PelloraAppearance appearance;
};

void PrintTo(const PaneShot &shot, std::ostream *out)
{
    *out << rawValue(shot.section).toStdString() << "-" << rawValue(shot.appearance).toStdString();
}

class SettingsOnScreenTest : public settingstest::SettingsTest,
                             public ::testing::WithParamInterface<PaneShot> {
protected:
    void SetUp() override
    {
        storeItems({textItem(u"Weekly standup notes"_qs, clock.now().adding(-3600)),
                    textItem(u"https://example.org/pellora/release-notes"_qs,
                             clock.now().adding(-600)),
                    textItem(u"Meeting moved to Thursday"_qs, clock.now().adding(-60))});
        makeViewModel();
        viewModel->setAppearanceMode(GetParam().appearance);
        viewModel->setIsHoldToOpenEnabled(true);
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
    EXPECT_GT(pixelsNear(shot.image, whole, background, 12), whole.width() * whole.height() / 2)
        << "the window background does not fill the window";

    // The brand mark and the selected row with its accent symbol and mark.
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(window->findChild<BrandMark *>())));
    const QRect selectedRow =
        regionOf(u"sidebar."_qs + rawValue(GetParam().section));
    EXPECT_GT(pixelsNear(shot.image, selectedRow, AppPalette::accent().in(drawn)), 20)
        << "the selected row shows no accent";
    // Title text in the primary colour of the scheme.
    const QRect title = regionOf(u"sectionTitle"_qs);
    EXPECT_GT(pixelsNear(shot.image, title, AppPalette::primaryText(drawn), 80), 30)
        << "the section title is not drawn in the scheme's text colour";
    EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"sectionSubtitle"_qs)));
    EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"updateStatusRow"_qs)));

    switch (GetParam().section) {
    case SettingsSection::general: {
        const QRect paste = regionOf(u"automaticPasteRow"_qs);
        EXPECT_GT(pixelsNear(shot.image, paste, AppPalette::success().in(drawn)), 15)
            << "the ready symbol is not green";
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"monitoringRow"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"launchAtLoginToggle"_qs)));
        break;
    }
    case SettingsSection::shortcuts:
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"shortcutRecorderButton"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"holdDelaySlider"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"visibleMenuItemsStepper"_qs)));
        break;
    case SettingsSection::history: {
        auto *items = window->findChild<MetricTile *>(u"itemsTile"_qs);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->value(), u"3"_qs);
        EXPECT_GT(pixelsNear(shot.image, shot.regionOf(items), AppPalette::primaryText(drawn), 80),
                  20)
            << "the item count is not drawn";
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"storageTile"_qs)));
        EXPECT_TRUE(test::isNotBlank(shot, regionOf(u"clearHistoryMenu"_qs)));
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
};
INSTANTIATE_TEST_SUITE_P(Panes, SettingsOnScreenTest, ::testing::ValuesIn(shots));

} // namespace
} // namespace pellora
