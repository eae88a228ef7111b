#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <array>
#include <functional>
#include <vector>

class QIcon;
class QPainter;

namespace pellora {

// The badge in the icon's lower right corner: none while capture is active and automatic
// paste is ready; two bars when capture is paused or off; a bar and a dot when automatic
// paste needs attention.
enum class StatusIconBadge { none, paused, attention };

// What the icon is drawn for: the panel's brightness decides the label colour (dark strokes on
// a light panel, light strokes on a dark one); the pixel density decides the image's size
// (22 × 22 points are 22 or 44 pixels), drawn at that density rather than scaled, so it stays
// crisp.
struct StatusIconAppearance {
    bool darkPanel = false;
    qreal devicePixelRatio = 1.0;
};

// The icon of the tray: a rounded clipboard outline, a paper clip across it and a small amber
// dot at the clip's upper end, drawn in code at 22 × 22 points. The strokes in the panel's
// label colour lie on a faint halo of the opposite colour, so they read on light and dark
// panels alike. Drawing happens in the icon's
// own space, origin at the lower-left corner and y growing upward. Holds the fixed geometry
// only; every image is drawn afresh.
class PelloraStatusIconRenderer {
public:
    static constexpr QSizeF size{22.0, 22.0};
    static constexpr double trailLength = 0.18;

    static QColor statusAmber();
    static QColor badgeOrange();
    // The panel's label colour with its alpha replaced.
    static QColor labelColor(const StatusIconAppearance &appearance, double alpha);
    // The half-clear opposite of the label colour, under the strokes so that they read on any
    // panel.
    static QColor haloColor(const StatusIconAppearance &appearance);
    // The pixel sizes trays show icons at, and their doubles for dense screens.
    static constexpr std::array<int, 7> traySides{16, 22, 24, 32, 44, 48, 64};

    // The paper clip's route from its upper end to its inner end: 11 points.
    const std::array<QPointF, 11> &route() const { return m_route; }

    // The point at progress 0 (upper end) to 1 (inner end); each of the ten segments takes a
    // tenth of the progress whatever its length. Progress outside 0...1 is clamped.
    QPointF routePoint(double progress) const;
    // Eleven points from max(progress - length, 0) to progress, the tail first.
    std::vector<QPointF> trailPoints(double progress, double length) const;

    // The layers, drawn into a painter set up in the icon's space (see beginIcon).
    void drawTrail(QPainter &painter, double progress) const;
    void drawOutline(QPainter &painter, const StatusIconAppearance &appearance, bool highlighted,
                     double emphasis) const;
    void drawClip(QPainter &painter, const StatusIconAppearance &appearance) const;
    void drawDot(QPainter &painter, double progress, double diameter) const;
    void drawBadge(QPainter &painter, StatusIconBadge badge) const;

    // The three kinds of image.
    QImage restingImage(StatusIconBadge badge, const StatusIconAppearance &appearance) const;
    QImage trailFrame(double progress, const StatusIconAppearance &appearance) const;
    QImage savedImage(const StatusIconAppearance &appearance) const;

    // The application's icon at pixels × pixels: the clip and the dot, white on the accent
    // blue, drawn as the installed icon (data/qen.pellora.svg) draws them.
    QImage applicationImage(int pixels) const;
    // The windows' icon, at the sizes window managers and task bars ask for.
    static QIcon applicationIcon();

    // An icon holding the image drawn at every tray size, for a tray that picks its size.
    static QIcon trayIcon(const std::function<QImage(const StatusIconAppearance &)> &draw,
                          bool darkPanel);

private:
    std::array<QPointF, 11> m_route{{{13.6, 16.6},
                                     {10.0, 13.0},
                                     {7.1, 10.0},
                                     {7.8, 7.3},
                                     {10.4, 6.6},
                                     {12.9, 9.1},
                                     {15.4, 11.6},
                                     {15.8, 14.1},
                                     {13.6, 15.4},
                                     {11.4, 13.3},
                                     {8.8, 10.6}}};
};

} // namespace pellora
