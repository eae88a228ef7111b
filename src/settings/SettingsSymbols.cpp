#include "settings/SettingsSymbols.h"

#include "picker/PickerSymbols.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace pellora {

namespace {

// Drawn on a 24 by 24 grid, like the picker's symbols.
constexpr qreal grid = 24.0;
constexpr qreal strokeWidth = 1.8;

struct Symbol {
    QStringList themeNames;
    std::function<void(QPainter &, const QColor &)> draw;
};

QPen penOf(const QColor &color, qreal width = strokeWidth)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath circle(qreal x, qreal y, qreal radius)
{
    QPainterPath path;
    path.addEllipse(QPointF(x, y), radius, radius);
    return path;
}

void erase(QPainter &painter, const QPainterPath &path, qreal width)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.strokePath(path, penOf(Qt::black, width));
    painter.restore();
}

void eraseDot(QPainter &painter, qreal x, qreal y, qreal radius)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(circle(x, y, radius), Qt::black);
    painter.restore();
}

QPainterPath line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QPainterPath path({x1, y1});
    path.lineTo(x2, y2);
    return path;
}

void lock(QPainter &painter, const QColor &color, bool filled)
{
    QPainterPath shackle({8, 11});
    shackle.lineTo(8, 8);
    shackle.arcTo(QRectF(8, 3.5, 8, 9), 180, -180);
    shackle.lineTo(16, 11);
    painter.strokePath(shackle, penOf(color));
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 11, 14, 10), 2.2, 2.2);
    if (filled) {
        painter.fillPath(body, color);
        eraseDot(painter, 12, 15.5, 1.4);
    } else {
        painter.strokePath(body, penOf(color));
    }
}

void filledCircleWithMark(QPainter &painter, const QColor &color, const QPainterPath &mark)
{
    painter.fillPath(circle(12, 12, 9.5), color);
    erase(painter, mark, 2.0);
}

const QHash<QString, Symbol> &symbols()
{
    static const QHash<QString, Symbol> table = {
        {u"switch.2"_qs,
         {{u"preferences-system-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              p.strokePath(line(4, 8, 20, 8), penOf(c));
              p.strokePath(line(4, 16, 20, 16), penOf(c));
              p.fillPath(circle(15, 8, 3), c);
              p.strokePath(circle(9, 16, 2.6), penOf(c, 1.6));
              eraseDot(p, 9, 16, 1.4);
          }}},
        {u"keyboard"_qs,
         {{u"input-keyboard-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              // A keyboard: two rows of keys over a space bar.
              QPainterPath body;
              body.addRoundedRect(QRectF(2.5, 6, 19, 12.5), 2.2, 2.2);
              p.strokePath(body, penOf(c, 1.6));
              for (const qreal x : {6.0, 9.3, 12.6, 15.9})
                  p.fillPath(circle(x + 0.6, 9.6, 1.05), c);
              for (const qreal x : {7.6, 10.9, 14.2})
                  p.fillPath(circle(x + 0.6, 12.4, 1.05), c);
              p.strokePath(line(8, 15.4, 16, 15.4), penOf(c, 1.6));
          }}},
        {u"clock.arrow.circlepath"_qs,
         {{u"document-open-recent-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath arc;
              arc.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 200);
              arc.arcTo(QRectF(3.5, 3.5, 17, 17), 200, -320);
              p.strokePath(arc, penOf(c));
              QPainterPath head({2.5, 11});
              head.lineTo(4.2, 14.2);
              head.lineTo(7.3, 12.2);
              p.strokePath(head, penOf(c, 1.6));
              QPainterPath hands({12, 7.5});
              hands.lineTo(12, 12);
              hands.lineTo(15, 14);
              p.strokePath(hands, penOf(c, 1.6));
          }}},
        {u"lock"_qs,
         {{u"changes-prevent-symbolic"_qs, u"system-lock-screen-symbolic"_qs},
          [](QPainter &p, const QColor &c) { lock(p, c, false); }}},
        {u"lock.fill"_qs,
         {{u"changes-prevent-symbolic"_qs, u"system-lock-screen-symbolic"_qs},
          [](QPainter &p, const QColor &c) { lock(p, c, true); }}},
        {u"sparkles"_qs,
         {{},
          [](QPainter &p, const QColor &c) {
              auto star = [&](qreal cx, qreal cy, qreal r) {
                  QPainterPath path({cx, cy - r});
                  path.quadTo(cx, cy, cx + r, cy);
                  path.quadTo(cx, cy, cx, cy + r);
                  path.quadTo(cx, cy, cx - r, cy);
                  path.quadTo(cx, cy, cx, cy - r);
                  p.fillPath(path, c);
              };
              star(10, 13, 8);
              star(18.5, 5.5, 3.5);
              star(18.5, 18.5, 2.8);
          }}},
        {u"externaldrive.connected.to.line.below"_qs,
         {{u"drive-harddisk-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath body;
              body.addRoundedRect(QRectF(3.5, 4, 17, 8.5), 2.2, 2.2);
              p.strokePath(body, penOf(c));
              p.fillPath(circle(16.5, 8.2, 1.1), c);
              p.strokePath(line(12, 12.5, 12, 18), penOf(c));
              p.strokePath(line(3.5, 19.5, 20.5, 19.5), penOf(c));
          }}},
        {u"info.circle"_qs,
         {{u"help-about-symbolic"_qs, u"dialog-information-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              p.strokePath(circle(12, 12, 9), penOf(c));
              p.fillPath(circle(12, 7.8, 1.2), c);
              p.strokePath(line(12, 11, 12, 17), penOf(c, 2.0));
          }}},
        {u"arrow.down.circle.fill"_qs,
         {{u"software-update-available-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath mark = line(12, 6.5, 12, 16.5);
              mark.moveTo(7.8, 12.5);
              mark.lineTo(12, 16.8);
              mark.lineTo(16.2, 12.5);
              filledCircleWithMark(p, c, mark);
          }}},
        {u"checkmark.circle.fill"_qs,
         {{u"emblem-ok-symbolic"_qs, u"object-select-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath mark({7.5, 12.5});
              mark.lineTo(10.6, 15.6);
              mark.lineTo(16.6, 8.8);
              filledCircleWithMark(p, c, mark);
          }}},
        {u"exclamationmark.circle"_qs,
         {{u"dialog-information-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              p.strokePath(circle(12, 12, 9), penOf(c));
              p.strokePath(line(12, 7, 12, 13), penOf(c, 2.0));
              p.fillPath(circle(12, 16.5, 1.2), c);
          }}},
        {u"keyboard.badge.exclamationmark"_qs,
         {{u"input-keyboard-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath body;
              body.addRoundedRect(QRectF(2.5, 7, 14, 10), 2, 2);
              p.strokePath(body, penOf(c, 1.5));
              for (qreal x : {5.5, 8.5, 11.5})
                  p.fillPath(circle(x, 10.5, 0.8), c);
              p.strokePath(line(6, 14, 13, 14), penOf(c, 1.4));
              p.strokePath(line(20, 5, 20, 13), penOf(c, 2.0));
              p.fillPath(circle(20, 17, 1.2), c);
          }}},
        {u"checkmark.circle"_qs,
         {{u"emblem-ok-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              p.strokePath(circle(12, 12, 9), penOf(c));
              QPainterPath mark({7.8, 12.4});
              mark.lineTo(10.7, 15.3);
              mark.lineTo(16.3, 9);
              p.strokePath(mark, penOf(c));
          }}},
        {u"exclamationmark.triangle"_qs,
         {{u"dialog-warning-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath triangle({12, 3.5});
              triangle.lineTo(21, 19.5);
              triangle.lineTo(3, 19.5);
              triangle.closeSubpath();
              p.strokePath(triangle, penOf(c));
              p.strokePath(line(12, 9.5, 12, 13.8), penOf(c, 2.0));
              p.fillPath(circle(12, 16.6, 1.1), c);
          }}},
        {u"arrow.triangle.2.circlepath"_qs,
         {{u"view-refresh-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath upper;
              upper.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 160);
              upper.arcTo(QRectF(4.5, 4.5, 15, 15), 160, -150);
              p.strokePath(upper, penOf(c));
              QPainterPath lower;
              lower.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 340);
              lower.arcTo(QRectF(4.5, 4.5, 15, 15), 340, -150);
              p.strokePath(lower, penOf(c));
              QPainterPath head({16.8, 10.4});
              head.lineTo(21.2, 10.4);
              head.lineTo(19.5, 14.2);
              head.closeSubpath();
              p.fillPath(head, c);
              QPainterPath tail({7.2, 13.6});
              tail.lineTo(2.8, 13.6);
              tail.lineTo(4.5, 9.8);
              tail.closeSubpath();
              p.fillPath(tail, c);
          }}},
        {u"arrow.clockwise"_qs,
         {{u"view-refresh-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath arc;
              arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
              arc.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 300);
              p.strokePath(arc, penOf(c));
              QPainterPath head({13.2, 2.6});
              head.lineTo(17.6, 5.4);
              head.lineTo(13.2, 8.6);
              head.closeSubpath();
              p.fillPath(head, c);
          }}},
        {u"waveform.path.ecg"_qs,
         {{u"utilities-system-monitor-symbolic"_qs},
          [](QPainter &p, const QColor &c) {
              QPainterPath path({2.5, 12.5});
              path.lineTo(7, 12.5);
              path.lineTo(9.5, 6);
              path.lineTo(13, 19);
              path.lineTo(15.5, 10);
              path.lineTo(17, 12.5);
              path.lineTo(21.5, 12.5);
              p.strokePath(path, penOf(c, 1.7));
          }}},
    };
    return table;
}

} // namespace

QPixmap SettingsSymbols::drawn(const QString &symbolName, QSize size, const QColor &color,
                               qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    const auto found = symbols().constFind(symbolName);
    if (found == symbols().constEnd())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    painter.scale(side / grid, side / grid);
    found->draw(painter, color);
    return pixmap;
}

QPixmap SettingsSymbols::pixmap(const QString &symbolName, QSize size, const QColor &color,
                                qreal devicePixelRatio)
{
    const auto found = symbols().constFind(symbolName);
    if (found == symbols().constEnd())
        return PickerSymbols::pixmap(symbolName, size, color, devicePixelRatio);
    return PickerSymbols::cached(symbolName, size, color, devicePixelRatio, [&] {
        return PickerSymbols::themed(found->themeNames, size, color, devicePixelRatio)
            .value_or(drawn(symbolName, size, color, devicePixelRatio));
    });
}

QIcon SettingsSymbols::icon(const QString &symbolName, const QColor &color)
{
    return PickerSymbols::iconOf([&](QSize size) { return pixmap(symbolName, size, color); });
}

bool SettingsSymbols::canDraw(const QString &symbolName)
{
    return symbols().contains(symbolName) || PickerSymbols::canDraw(symbolName);
}

QPixmap SettingsSymbolLabel::symbolPixmap(const QString &symbolName, QSize size,
                                          const QColor &color, qreal devicePixelRatio) const
{
    return SettingsSymbols::pixmap(symbolName, size, color, devicePixelRatio);
}

} // namespace pellora
