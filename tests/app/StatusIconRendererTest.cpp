// The drawn status icon: its route arithmetic, and its geometry read back from the pixels at
// 1x and 2x for a light and a dark panel. The images are also saved, side by side on both
// kinds of panel and enlarged, as "status-icon-sheet.png" for a person to look at.
#include "app/PelloraStatusIconRenderer.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QIcon>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pellora {
namespace {

constexpr double near = 1e-9;

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), near);
    EXPECT_NEAR(actual.y(), expected.y(), near);
}

// The colour of the icon at a point of its own space (origin lower left, y up).
QColor colorAt(const QImage &image, double x, double y)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(
        static_cast<int>(x * ratio),
        static_cast<int>((PelloraStatusIconRenderer::size.height() - y) * ratio));
}

bool isAmber(const QColor &c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() > 120 && c.green() < 210 && c.blue() < 100;
}

bool isOrange(const QColor &c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() > 110 && c.green() < 180 && c.blue() < 40;
}

bool isBlack(const QColor &c)
{
    return c.alpha() > 200 && c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

bool isWhite(const QColor &c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

int amberPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += isAmber(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

class StatusIconRendererTest : public ::testing::TestWithParam<qreal> {
protected:
    StatusIconAppearance light() const { return {false, GetParam()}; }
    StatusIconAppearance dark() const { return {true, GetParam()}; }
    PelloraStatusIconRenderer renderer;
};

TEST(StatusIconRoute, ProgressIsClampedAndEachSegmentTakesATenth)
{
    const PelloraStatusIconRenderer renderer;
    expectPoint(renderer.routePoint(-0.5), {13.6, 16.6});
    expectPoint(renderer.routePoint(0), {13.6, 16.6});
    expectPoint(renderer.routePoint(1.5), {8.8, 10.6});
    expectPoint(renderer.routePoint(1), {8.8, 10.6});
    expectPoint(renderer.routePoint(0.05), {11.8, 14.8});
    expectPoint(renderer.routePoint(0.5), {12.9, 9.1});
}

TEST(StatusIconRoute, TheTrailRunsElevenPointsFromItsTailToTheHead)
{
    const PelloraStatusIconRenderer renderer;
    const std::vector<QPointF> start = renderer.trailPoints(0, 0.18);
    ASSERT_EQ(start.size(), 11u);
    for (const QPointF &point : start)
        expectPoint(point, {13.6, 16.6});
    const std::vector<QPointF> end = renderer.trailPoints(1, 0.18);
    ASSERT_EQ(end.size(), 11u);
    expectPoint(end.front(), renderer.routePoint(0.82));
    expectPoint(end[5], renderer.routePoint(0.91));
    expectPoint(end.back(), {8.8, 10.6});
}

TEST_P(StatusIconRendererTest, ImagesHaveTheIconsSizeAtTheirDensity)
{
    const QImage image = renderer.restingImage(StatusIconBadge::none, light());
    EXPECT_EQ(image.size(), QSize(22, 22) * GetParam());
    EXPECT_EQ(image.devicePixelRatio(), GetParam());
    EXPECT_EQ(colorAt(image, 0.5, 0.5).alpha(), 0) << "outside the outline stays clear";
    EXPECT_EQ(colorAt(image, 21.5, 21.5).alpha(), 0);
}

TEST_P(StatusIconRendererTest, TheBadgeIsAnOrangeDiscWithBarsOrABarAndADot)
{
    const QImage none = renderer.restingImage(StatusIconBadge::none, light());
    const QImage paused = renderer.restingImage(StatusIconBadge::paused, light());
    const QImage attention = renderer.restingImage(StatusIconBadge::attention, light());

    EXPECT_FALSE(isOrange(colorAt(none, 16.6, 5.6)));
    EXPECT_FALSE(isOrange(colorAt(none, 14.2, 5.5)));

    // Disc (13, 2, 7, 7): orange around its bars.
    EXPECT_TRUE(isOrange(colorAt(paused, 16.6, 5.6)));
    EXPECT_TRUE(isOrange(colorAt(paused, 14.2, 5.5)));
    EXPECT_TRUE(isOrange(colorAt(paused, 16.5, 8.1)));
    EXPECT_TRUE(isBlack(colorAt(paused, 15.4, 5.5))) << "left bar (15, 4, 1, 3)";
    EXPECT_TRUE(isBlack(colorAt(paused, 17.4, 4.3))) << "right bar (17, 4, 1, 3)";
    EXPECT_TRUE(isOrange(colorAt(paused, 16.5, 3.5))) << "below the middle, between the bars";

    EXPECT_TRUE(isBlack(colorAt(attention, 16.4, 5.0))) << "bar (16, 3.3, 1, 2.8)";
    // The dot (16, 6.6, 1, 1) straddles two pixel rows at 1x: darker than the disc, not black.
    EXPECT_LT(colorAt(attention, 16.5, 7.1).red(), 160) << "dot (16, 6.6, 1, 1)";
    EXPECT_TRUE(isOrange(colorAt(attention, 16.5, 8.4))) << "above the dot";
    EXPECT_TRUE(isOrange(colorAt(attention, 15.2, 5.5)));
    EXPECT_TRUE(isOrange(colorAt(attention, 17.8, 5.5)));
}

TEST_P(StatusIconRendererTest, TheDotTheClipAndTheOutlineLieWhereTheGeometrySays)
{
    const QImage resting = renderer.restingImage(StatusIconBadge::none, light());
    EXPECT_TRUE(isAmber(colorAt(resting, 13.6, 16.6))) << "the dot at the clip's upper end";
    EXPECT_TRUE(isBlack(colorAt(resting, 8.55, 11.5))) << "the clip between its first points";
    EXPECT_TRUE(isWhite(colorAt(renderer.restingImage(StatusIconBadge::none, dark()), 8.55, 11.5)))
        << "on a dark panel the clip is light";
    const QColor outline = colorAt(resting, 11.0, 19.6);
    EXPECT_GT(outline.alpha(), 110) << "the outline's top edge at y 19.5";
    EXPECT_LT(outline.red(), 60);
    // Away from the clip and its halo.
    EXPECT_LT(colorAt(resting, 5.0, 17.0).alpha(), 60) << "the faint fill inside";

    // Saved: a larger dot, 4.9 across instead of 3.8, so about (4.9 / 3.8)² = 1.66 times the
    // amber area.
    const QImage saved = renderer.savedImage(light());
    const double ratio = static_cast<double>(amberPixels(saved)) / amberPixels(resting);
    EXPECT_GT(ratio, 1.45);
    EXPECT_LT(ratio, 1.9);

    // A trail frame: amber outline, the dot carried along the route.
    const QImage frame = renderer.trailFrame(0.5, light());
    EXPECT_TRUE(isAmber(colorAt(frame, 11.0, 19.6))) << "highlighted outline";
    EXPECT_TRUE(isAmber(colorAt(frame, 12.9, 9.1))) << "the dot at progress 0.5";
    EXPECT_TRUE(isAmber(colorAt(frame, 10.4, 6.6))) << "the trail behind it";
    EXPECT_FALSE(isAmber(colorAt(frame, 15.4, 11.6))) << "nothing ahead of it";
    EXPECT_FALSE(isAmber(colorAt(frame, 13.6, 16.6))) << "no dot at the upper end";
}

INSTANTIATE_TEST_SUITE_P(BothDensities, StatusIconRendererTest, ::testing::Values(1.0, 2.0),
                         [](const auto &info) { return info.param == 1.0 ? "1x" : "2x"; });

// How many pixels of the icon, laid on the panel colour, stand out from the panel.
int pixelsStandingOut(const QImage &icon, const QColor &panel)
{
    QImage laid(icon.size(), QImage::Format_ARGB32);
    laid.fill(panel);
    QPainter(&laid).drawImage(0, 0, icon);
    int count = 0;
    for (int y = 0; y < laid.height(); ++y) {
        for (int x = 0; x < laid.width(); ++x)
            count += std::abs(laid.pixelColor(x, y).lightness() - panel.lightness()) > 90;
    }
    return count;
}

// At every size a tray shows it, the clip and outline stand out from light and dark panels,
// also when the panel was taken for the other kind (a grey panel, a tray that hides its
// background).
TEST(StatusIconTraySizes, TheIconReadsOnLightAndDarkPanelsAtEverySize)
{
    const PelloraStatusIconRenderer renderer;
    for (const int side : {16, 22, 24, 32}) {
        for (const bool drawnForDark : {false, true}) {
            QImage icon = renderer.restingImage(StatusIconBadge::none, {drawnForDark, side / 22.0});
            icon.setDevicePixelRatio(1.0);
            ASSERT_EQ(icon.width(), side);
            for (const QColor &panel : {QColor(0xf2, 0xf2, 0xf2), QColor(0x1e, 0x1e, 0x1e)}) {
                EXPECT_GE(pixelsStandingOut(icon, panel), side * side / 10)
                    << side << " px, drawn for a " << (drawnForDark ? "dark" : "light")
                    << " panel, on " << panel.name().toStdString();
            }
        }
    }
    // The tray's icon holds each of these sizes drawn, not scaled.
    const QIcon icon = PelloraStatusIconRenderer::trayIcon(
        [&](const StatusIconAppearance &a) {
            return renderer.restingImage(StatusIconBadge::none, a);
        },
        false);
    for (const int side : {16, 22, 24, 32})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
}

// Every image on a light and a dark panel, at 1x and 2x, each also enlarged 8 times.
TEST(StatusIconSheet, IsSavedForAPersonToLookAt)
{
    const PelloraStatusIconRenderer renderer;
    struct Kind {
        const char *name;
        std::function<QImage(const StatusIconAppearance &)> draw;
    };
    const std::vector<Kind> kinds = {
        {"resting", [&](auto a) { return renderer.restingImage(StatusIconBadge::none, a); }},
        {"paused", [&](auto a) { return renderer.restingImage(StatusIconBadge::paused, a); }},
        {"attention", [&](auto a) { return renderer.restingImage(StatusIconBadge::attention, a); }},
        {"trail 0.5", [&](auto a) { return renderer.trailFrame(0.5, a); }},
        {"saved", [&](auto a) { return renderer.savedImage(a); }},
    };
    const int cell = 44 * 4 + 16;
    QImage sheet(cell * static_cast<int>(kinds.size()), 4 * (cell / 2 + 60), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int row = 0;
    for (const bool darkPanel : {false, true}) {
        for (const qreal density : {1.0, 2.0}) {
            const int top = row * (cell / 2 + 60);
            painter.fillRect(0, top, sheet.width(), cell / 2 + 60,
                             darkPanel ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xec, 0xec, 0xec));
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                QImage image = kinds[k].draw({darkPanel, density});
                image.setDevicePixelRatio(1.0);
                const int left = static_cast<int>(k) * cell + 8;
                painter.drawImage(left, top + 8, image);
                painter.drawImage(
                    QRect(left + 50, top + 8, 22 * 4, 22 * 4),
                    image.scaled(22 * 4, 22 * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            }
            ++row;
        }
    }
    painter.end();
    const QString path = QDir(test::screenshotFolder()).filePath("status-icon-sheet.png");
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
    std::cout << "status icon sheet: " << path.toStdString() << '\n';
}

} // namespace
} // namespace pellora

namespace pellora {
namespace {

bool isApplicationBlue(const QColor &c)
{
    return c.alpha() > 240 && std::abs(c.red() - 0x1A) < 12 && std::abs(c.green() - 0x73) < 12 &&
           std::abs(c.blue() - 0xC8) < 12;
}

// The windows' icon, the same drawing as the installed icon file: a blue rounded square with
// the white clip and the amber dot, at every size asked for; saved for a person to look at.
TEST(ApplicationIcon, IsTheClipOnBlueAtEverySize)
{
    const PelloraStatusIconRenderer renderer;
    for (const int pixels : {32, 48, 256}) {
        SCOPED_TRACE(pixels);
        QImage image = renderer.applicationImage(pixels);
        ASSERT_EQ(image.size(), QSize(pixels, pixels));
        image.setDevicePixelRatio(pixels / 22.0);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded, transparent corner";
        EXPECT_TRUE(isApplicationBlue(colorAt(image, 3.5, 18.5)));
        EXPECT_TRUE(isAmber(colorAt(image, 13.6, 16.6))) << "the dot at the clip's upper end";
        const QColor clip = colorAt(image, 12.9, 9.1);
        EXPECT_GT(clip.lightness(), 200) << "the white clip";
    }
    EXPECT_GE(PelloraStatusIconRenderer::applicationIcon().availableSizes().size(), 4);

    const QString path = QDir(test::screenshotFolder()).filePath("application-icon.png");
    ASSERT_TRUE(renderer.applicationImage(256).save(path)) << path.toStdString();
}

} // namespace
} // namespace pellora
