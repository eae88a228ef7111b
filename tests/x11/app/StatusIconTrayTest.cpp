// The drawn status icon in a real tray (trayer under Xvfb): drawn for the panel's brightness as
// read from the screen around it, seen on screen with its amber dot and its badge, and saved as
// "status-icon-tray.png" (enlarged) for a person to look at.
#include "app/PelloraStatusIconRenderer.h"
#include "app/StatusIconState.h"
#include "support/EventLoop.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <iostream>

namespace pellora {
namespace {

QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int countPixels(const QImage &image, const std::function<bool(const QColor &)> &matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

TEST(StatusIconTray, TheIconIsDrawnForThePanelItSitsOnAndShowsItsDotAndBadge)
{
    ASSERT_TRUE(
        test::processEventsUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10))
        << "no tray host";
    const PelloraStatusIconRenderer renderer;
    QSystemTrayIcon tray;
    QPixmap blank(22, 22);
    blank.fill(Qt::transparent);
    tray.setIcon(QIcon(blank));
    tray.show();
    // Until the tray host has embedded the icon its place is reported at the screen's origin.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return !tray.geometry().isEmpty() && tray.geometry().topLeft() != QPoint(); }, 10));
    // The icon's place while it is still blank shows the panel behind it.
    const QRect around = tray.geometry() & QGuiApplication::primaryScreen()->geometry();
    test::processEventsUntil([] { return false; }, 0.3);

    const std::optional<QColor> panel = panelColorAround(grabScreen(around));
    ASSERT_TRUE(panel.has_value());
    const bool dark =
        isDarkPanel(panel, QIcon::themeName(), QApplication::palette().color(QPalette::Window));
    tray.setIcon(PelloraStatusIconRenderer::trayIcon(
        [&](const StatusIconAppearance &appearance) {
            return renderer.restingImage(StatusIconBadge::paused, appearance);
        },
        dark));
    tray.setToolTip(statusIconState(AutomaticPasteAvailability::ready,
                                    ClipboardPrivacyStatus::pausedIndefinitely(),
                                    "Clipboard monitoring is paused")
                        .tooltip);

    QImage shot;
    const auto amber = [](const QColor &c) {
        return c.red() > 220 && c.green() > 140 && c.green() < 200 && c.blue() < 90;
    };
    const auto orange = [](const QColor &c) {
        return c.red() > 220 && c.green() > 120 && c.green() < 170 && c.blue() < 30;
    };
    const bool drawn = test::processEventsUntil(
        [&] {
            shot = grabScreen(around);
            return countPixels(shot, amber) > 0 && countPixels(shot, orange) >= 10;
        },
        10);
    const QString path = QDir(test::screenshotFolder()).filePath("status-icon-tray.png");
    shot.scaled(shot.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path);
    std::cout << "tray screenshot: " << path.toStdString() << " (panel "
              << panel->name().toStdString() << ", drawn for a " << (dark ? "dark" : "light")
              << " panel)\n";
    EXPECT_TRUE(drawn) << "the dot or the badge never appeared in the tray; see "
                       << path.toStdString();

    // The clip's strokes contrast with the panel: the label colour is the opposite of it.
    const auto contrasting = [&](const QColor &c) {
        return dark ? c.lightness() > 200 : c.lightness() < 60;
    };
    EXPECT_GE(countPixels(shot, contrasting), 10) << path.toStdString();
}

} // namespace
} // namespace pellora
