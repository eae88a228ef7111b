#include "app/PelloraStatusIconRenderer.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace pellora {

namespace {

constexpr double restingDotDiameter = 3.8;
constexpr double savedDotDiameter = 4.9;
constexpr double applicationDotDiameter = 3.8;

// The accent blue of the application's icon, as the installed icon file has it.
QColor applicationBlue()
{
    return QColor(0x1A, 0x73, 0xC8);
}

// A painter on a new transparent image of the icon's size at the appearance's density, set up
// so that drawing happens in the icon's own space (origin lower left, y up).
class IconCanvas {
public:
    explicit IconCanvas(const StatusIconAppearance &appearance)
        : m_image(
              QSize(qRound(PelloraStatusIconRenderer::size.width() * appearance.devicePixelRatio),
                    qRound(PelloraStatusIconRenderer::size.height() * appearance.devicePixelRatio)),
              QImage::Format_ARGB32_Premultiplied)
    {
        m_image.setDevicePixelRatio(appearance.devicePixelRatio);
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        m_painter.translate(0, PelloraStatusIconRenderer::size.height());
        m_painter.scale(1, -1);
    }

    QPainter &painter() { return m_painter; }

    QImage finish()
    {
        m_painter.end();
        return std::move(m_image);
    }

private:
    QImage m_image;
    QPainter m_painter;
};

QPen roundPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QRectF circleAround(QPointF centre, double diameter)
{
    return {centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter};
}

} // namespace

QColor PelloraStatusIconRenderer::statusAmber()
{
    return QColor::fromRgbF(1.0f, 0.69f, 0.18f, 1.0f);
}

QColor PelloraStatusIconRenderer::badgeOrange()
{
    return QColor(255, 149, 0);
}

QColor PelloraStatusIconRenderer::labelColor(const StatusIconAppearance &appearance, double alpha)
{
    QColor color = appearance.darkPanel ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor PelloraStatusIconRenderer::haloColor(const StatusIconAppearance &appearance)
{
    return labelColor({!appearance.darkPanel, appearance.devicePixelRatio}, 0.7);
}

QPointF PelloraStatusIconRenderer::routePoint(double progress) const
{
    const double p = progress <= 0 ? 0.0 : std::min(progress, 1.0);
    const double s = static_cast<double>(m_route.size() - 1) * p;
    const auto i = static_cast<std::size_t>(s);
    const std::size_t j = std::min(i + 1, m_route.size() - 1);
    return m_route[i] + (s - static_cast<double>(i)) * (m_route[j] - m_route[i]);
}

std::vector<QPointF> PelloraStatusIconRenderer::trailPoints(double progress, double length) const
{
    const double start = std::max(progress - length, 0.0);
    const double span = progress - start;
    std::vector<QPointF> points;
    points.reserve(11);
    for (int k = 0; k <= 10; ++k)
        points.push_back(routePoint(start + k * span / 10));
    return points;
}

void PelloraStatusIconRenderer::drawTrail(QPainter &painter, double progress) const
{
    const std::vector<QPointF> points = trailPoints(progress, trailLength);
    if (points.size() < 2)
        return;
    QPainterPath path(points.front());
    for (std::size_t k = 1; k < points.size(); ++k)
        path.lineTo(points[k]);
    painter.strokePath(path, roundPen(statusAmber(), 2.0));
}

void PelloraStatusIconRenderer::drawOutline(QPainter &painter,
                                            const StatusIconAppearance &appearance,
                                            bool highlighted, double emphasis) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 2.5, 17, 17), 5, 5);
    painter.fillPath(path, labelColor(appearance, highlighted ? 0.18 : 0.12 + 0.05 * emphasis));
    // A faint rim in the other colour keeps the outline apart from a panel that is neither
    // clearly light nor dark, or that was taken for the other kind.
    QPen rim(haloColor(appearance), 2.4);
    rim.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(path, rim);
    QPen pen = highlighted ? QPen(statusAmber(), 1.45) : QPen(labelColor(appearance, 0.85), 1.3);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(path, pen);
}

void PelloraStatusIconRenderer::drawClip(QPainter &painter,
                                         const StatusIconAppearance &appearance) const
{
    QPainterPath path(QPointF(13.6, 16.6));
    path.lineTo(10.0, 13.0);
    path.lineTo(7.1, 10.0);
    path.cubicTo(QPointF(6.1, 7.9), QPointF(8.1, 5.9), QPointF(10.4, 6.6));
    path.lineTo(15.4, 11.6);
    path.cubicTo(QPointF(17.6, 13.8), QPointF(15.7, 16.4), QPointF(13.6, 15.4));
    path.lineTo(8.8, 10.6);
    painter.strokePath(path, roundPen(haloColor(appearance), 3.9));
    painter.strokePath(path, roundPen(labelColor(appearance, 0.98), 1.85));
}

void PelloraStatusIconRenderer::drawDot(QPainter &painter, double progress, double diameter) const
{
    QPainterPath dot;
    dot.addEllipse(circleAround(routePoint(progress), diameter));
    painter.fillPath(dot, statusAmber());
}

void PelloraStatusIconRenderer::drawBadge(QPainter &painter, StatusIconBadge badge) const
{
    if (badge == StatusIconBadge::none)
        return;
    QPainterPath disc;
    disc.addRoundedRect(QRectF(13, 2, 7, 7), 3.5, 3.5);
    painter.fillPath(disc, badgeOrange());
    if (badge == StatusIconBadge::paused) {
        painter.fillRect(QRectF(15, 4, 1, 3), Qt::black);
        painter.fillRect(QRectF(17, 4, 1, 3), Qt::black);
    } else {
        painter.fillRect(QRectF(16, 3.3, 1, 2.8), Qt::black);
        QPainterPath dot;
        dot.addEllipse(QRectF(16, 6.6, 1, 1));
        painter.fillPath(dot, Qt::black);
    }
}

QImage PelloraStatusIconRenderer::restingImage(StatusIconBadge badge,
                                               const StatusIconAppearance &appearance) const
{
    IconCanvas canvas(appearance);
    drawOutline(canvas.painter(), appearance, false, 0);
    drawClip(canvas.painter(), appearance);
    drawDot(canvas.painter(), 0, restingDotDiameter);
    drawBadge(canvas.painter(), badge);
    return canvas.finish();
}

QImage PelloraStatusIconRenderer::trailFrame(double progress,
                                             const StatusIconAppearance &appearance) const
{
    IconCanvas canvas(appearance);
    drawOutline(canvas.painter(), appearance, true, 0);
    drawClip(canvas.painter(), appearance);
    drawTrail(canvas.painter(), progress);
    drawDot(canvas.painter(), progress, restingDotDiameter);
    return canvas.finish();
}

QImage PelloraStatusIconRenderer::savedImage(const StatusIconAppearance &appearance) const
{
    IconCanvas canvas(appearance);
    drawOutline(canvas.painter(), appearance, false, 1);
    drawClip(canvas.painter(), appearance);
    drawDot(canvas.painter(), 0, savedDotDiameter);
    return canvas.finish();
}

QImage PelloraStatusIconRenderer::applicationImage(int pixels) const
{
    const qreal scale = pixels / size.width();
    IconCanvas canvas({.darkPanel = true, .devicePixelRatio = scale});
    QPainter &painter = canvas.painter();
    QPainterPath background;
    background.addRoundedRect(QRectF(1, 1, 20, 20), 5, 5);
    painter.fillPath(background, applicationBlue());
    drawClip(painter, {.darkPanel = true, .devicePixelRatio = scale});
    drawDot(painter, 0, applicationDotDiameter);
    QImage image = canvas.finish();
    image.setDevicePixelRatio(1.0);
    return image;
}

QIcon PelloraStatusIconRenderer::applicationIcon()
{
    const PelloraStatusIconRenderer renderer;
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(renderer.applicationImage(pixels)));
    return icon;
}

QIcon PelloraStatusIconRenderer::trayIcon(
    const std::function<QImage(const StatusIconAppearance &)> &draw, bool darkPanel)
{
    QIcon icon;
    for (const int side : traySides) {
        // Drawn at each size rather than scaled from one: thin strokes stay whole.
        QImage image = draw({darkPanel, side / size.width()});
        image.setDevicePixelRatio(1.0);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace pellora
