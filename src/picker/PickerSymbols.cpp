#include "picker/PickerSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <functional>

namespace pellora {

namespace {

// Symbols are drawn on a 24 by 24 grid and scaled to the size asked for.
constexpr qreal grid = 24.0;
constexpr qreal strokeWidth = 1.8;

class Pen {
public:
    Pen(QPainter &painter, const QColor &color)
        : m_painter(painter)
        , m_color(color)
    {
    }

    void stroke(const QPainterPath &path, qreal width = strokeWidth, bool dashed = false) const
    {
        QPen pen(m_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (dashed)
            pen.setDashPattern({1.6, 1.6});
        m_painter.strokePath(path, pen);
    }
    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width = strokeWidth) const
    {
        QPainterPath path({x1, y1});
        path.lineTo(x2, y2);
        stroke(path, width);
    }
    void fill(const QPainterPath &path) const { m_painter.fillPath(path, m_color); }
    void dot(qreal x, qreal y, qreal radius) const { fill(circle(x, y, radius)); }
    // Erases: for the marks cut out of filled shapes.
    void cut(const QPainterPath &path, qreal width = 2.0) const
    {
        const QPainter::CompositionMode mode = m_painter.compositionMode();
        m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_painter.strokePath(path,
                             QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.setCompositionMode(mode);
    }
    void cutDot(qreal x, qreal y, qreal radius) const
    {
        const QPainter::CompositionMode mode = m_painter.compositionMode();
        m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_painter.fillPath(circle(x, y, radius), Qt::black);
        m_painter.setCompositionMode(mode);
    }

    static QPainterPath circle(qreal x, qreal y, qreal radius)
    {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), radius, radius);
        return path;
    }
    static QPainterPath rounded(qreal x, qreal y, qreal width, qreal height, qreal radius)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
        return path;
    }
    static QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
    {
        QPainterPath path;
        bool first = true;
        for (const QPointF &point : points) {
            if (first)
                path.moveTo(point);
            else
                path.lineTo(point);
            first = false;
        }
        if (closed)
            path.closeSubpath();
        return path;
    }

private:
    QPainter &m_painter;
    QColor m_color;
};

using Drawing = std::function<void(const Pen &)>;

QPainterPath page(qreal left, qreal top, qreal right, qreal bottom)
{
    return Pen::polyline(
        {{left, top}, {right - 5, top}, {right, top + 5}, {right, bottom}, {left, bottom}}, true);
}

void documentLines(const Pen &pen, qreal left, qreal top, int count, qreal width)
{
    for (int line = 0; line < count; ++line)
        pen.line(left, top + line * 3.5, left + (line == count - 1 ? width * 0.6 : width),
                 top + line * 3.5, 1.5);
}

void filterLines(const Pen &pen, bool cut)
{
    const auto draw = [&](qreal x1, qreal y, qreal x2) {
        QPainterPath path({x1, y});
        path.lineTo(x2, y);
        if (cut)
            pen.cut(path, 1.8);
        else
            pen.stroke(path);
    };
    draw(7, 9, 17);
    draw(9, 12.5, 15);
    draw(11, 16, 13);
}

void hand(const Pen &pen, bool filled)
{
    QPainterPath palm = Pen::rounded(6.5, 10, 11.5, 11, 4.5);
    if (filled)
        pen.fill(palm);
    else
        pen.stroke(palm);
    const qreal width = filled ? 2.6 : strokeWidth;
    pen.line(8.8, 12, 8.8, 6.5, width);
    pen.line(11.6, 11, 11.6, 4, width);
    pen.line(14.4, 11, 14.4, 4.8, width);
    pen.line(17.2, 12.5, 17.2, 7, width);
    pen.line(6.5, 16, 4.2, 12.8, width);
}

void pin(const Pen &pen, bool filled)
{
    const QPainterPath body =
        Pen::polyline({{8.5, 3.5}, {15.5, 3.5}, {14.5, 9}, {18, 13.5}, {6, 13.5}, {9.5, 9}}, true);
    if (filled)
        pen.fill(body);
    pen.stroke(body);
    pen.line(12, 13.5, 12, 21);
}

void star(const Pen &pen, qreal cx, qreal cy, qreal radius)
{
    QPainterPath path;
    for (int point = 0; point < 10; ++point) {
        const qreal r = point % 2 == 0 ? radius : radius * 0.45;
        const qreal angle = -M_PI / 2 + point * M_PI / 5;
        const QPointF at(cx + r * std::cos(angle), cy + r * std::sin(angle));
        if (point == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    pen.fill(path);
    pen.stroke(path, 0.8);
}

const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table = {
        {u"magnifyingglass"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::circle(10.5, 10.5, 6.3), 2.0);
             pen.line(15.2, 15.2, 20, 20, 2.4);
         }},
        {u"xmark.circle.fill"_qs,
         [](const Pen &pen) {
             pen.fill(Pen::circle(12, 12, 9.5));
             pen.cut(Pen::polyline({{8.6, 8.6}, {15.4, 15.4}}));
             pen.cut(Pen::polyline({{15.4, 8.6}, {8.6, 15.4}}));
         }},
        {u"line.3.horizontal.decrease.circle"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::circle(12, 12, 9.2));
             filterLines(pen, false);
         }},
        {u"line.3.horizontal.decrease.circle.fill"_qs,
         [](const Pen &pen) {
             pen.fill(Pen::circle(12, 12, 10));
             filterLines(pen, true);
         }},
        {u"paperclip"_qs,
         [](const Pen &pen) {
             QPainterPath path({15.5, 8});
             path.lineTo(15.5, 16);
             path.arcTo(QRectF(8.5, 12.5, 7, 7), 0, -180);
             path.lineTo(8.5, 6.5);
             path.arcTo(QRectF(8.5, 2.5, 5, 5), 180, -180);
             path.lineTo(13.5, 15.5);
             path.arcTo(QRectF(10.5, 14, 3, 3), 0, -180);
             path.lineTo(10.5, 8);
             pen.stroke(path, 1.7);
         }},
        {u"hand.raised"_qs, [](const Pen &pen) { hand(pen, false); }},
        {u"hand.raised.fill"_qs, [](const Pen &pen) { hand(pen, true); }},
        {u"accessibility"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::circle(12, 12, 10), 1.6);
             pen.dot(12, 6.3, 1.7);
             pen.line(6.8, 9.3, 17.2, 9.3);
             pen.line(12, 9.5, 12, 13.5);
             pen.line(12, 13.5, 9.3, 18);
             pen.line(12, 13.5, 14.7, 18);
         }},
        {u"keyboard.badge.ellipsis"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::rounded(2.5, 6, 19, 12.5, 2.5));
             for (qreal x : {6.0, 9.3, 12.6, 15.9})
                 pen.dot(x, 9.8, 0.9);
             for (qreal x : {7.6, 10.9, 14.2})
                 pen.dot(x, 12.6, 0.9);
             pen.line(8, 15.4, 16, 15.4, 1.6);
             for (qreal x : {16.5, 19.0, 21.5})
                 pen.dot(x, 21.5, 1.0);
         }},
        {u"doc.on.clipboard"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::rounded(4.5, 4.5, 15, 17, 2.5));
             pen.fill(Pen::rounded(8.5, 2.5, 7, 4, 1.5));
             documentLines(pen, 8, 11, 3, 8);
         }},
        {u"pause.circle"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::circle(12, 12, 9.2));
             pen.line(10, 8.5, 10, 15.5, 2.2);
             pen.line(14, 8.5, 14, 15.5, 2.2);
         }},
        {u"photo"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::rounded(3, 5, 18, 14, 2.5));
             pen.stroke(
                 Pen::polyline({{5.5, 16.5}, {10, 11.5}, {13.2, 14.8}, {15.2, 12.8}, {18.5, 16.5}}),
                 1.6);
             pen.dot(15.5, 9, 1.5);
         }},
        {u"doc"_qs,
         [](const Pen &pen) {
             pen.stroke(page(5.5, 3, 18.5, 21));
             pen.stroke(Pen::polyline({{13.5, 3}, {13.5, 8}, {18.5, 8}}), 1.5);
         }},
        {u"doc.richtext"_qs,
         [](const Pen &pen) {
             pen.stroke(page(5.5, 3, 18.5, 21));
             pen.stroke(Pen::polyline({{13.5, 3}, {13.5, 8}, {18.5, 8}}), 1.5);
             documentLines(pen, 8.5, 11.5, 3, 7);
         }},
        {u"square.stack"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::polyline({{8, 6}, {8, 4.5}, {19.5, 4.5}, {19.5, 16}, {18, 16}}));
             pen.stroke(Pen::rounded(4.5, 8, 11.5, 11.5, 2));
         }},
        {u"app.dashed"_qs,
         [](const Pen &pen) { pen.stroke(Pen::rounded(4, 4, 16, 16, 4.5), 1.6, true); }},
        {u"app"_qs, [](const Pen &pen) { pen.stroke(Pen::rounded(4, 4, 16, 16, 4.5)); }},
        {u"checkmark"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::polyline({{5, 12.5}, {10, 17.5}, {19, 6.5}}), 2.6);
         }},
        {u"exclamationmark.triangle.fill"_qs,
         [](const Pen &pen) {
             const QPainterPath triangle = Pen::polyline({{12, 3}, {21.5, 20}, {2.5, 20}}, true);
             pen.fill(triangle);
             pen.stroke(triangle, 2.0);
             pen.cut(Pen::polyline({{12, 9}, {12, 13.8}}), 2.2);
             pen.cutDot(12, 16.9, 1.25);
         }},
        {u"pin"_qs, [](const Pen &pen) { pin(pen, false); }},
        {u"pin.fill"_qs, [](const Pen &pen) { pin(pen, true); }},
        {u"text.badge.star"_qs,
         [](const Pen &pen) {
             pen.line(3, 6, 15, 6);
             pen.line(3, 11, 12, 11);
             pen.line(3, 16, 9, 16);
             star(pen, 17, 16, 5.2);
         }},
        {u"text.viewfinder"_qs,
         [](const Pen &pen) {
             for (const QPainterPath &corner : {Pen::polyline({{3, 8}, {3, 3}, {8, 3}}),
                                                Pen::polyline({{16, 3}, {21, 3}, {21, 8}}),
                                                Pen::polyline({{21, 16}, {21, 21}, {16, 21}}),
                                                Pen::polyline({{8, 21}, {3, 21}, {3, 16}})})
                 pen.stroke(corner);
             pen.line(7.5, 9, 16.5, 9, 1.6);
             pen.line(7.5, 12, 16.5, 12, 1.6);
             pen.line(7.5, 15, 13, 15, 1.6);
         }},
        {u"clock"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::circle(12, 12, 9.2));
             pen.stroke(Pen::polyline({{12, 6.8}, {12, 12}, {15.5, 14.2}}));
         }},
        {u"calendar"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::rounded(3, 5, 18, 16, 2.5));
             pen.line(3, 10, 21, 10);
             pen.line(8, 3, 8, 6.5);
             pen.line(16, 3, 16, 6.5);
         }},
        {u"arrow.counterclockwise"_qs,
         [](const Pen &pen) {
             QPainterPath arc;
             arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 150);
             arc.arcTo(QRectF(4.5, 4.5, 15, 15), 150, -300);
             pen.stroke(arc);
             pen.stroke(Pen::polyline({{4.2, 4.8}, {5.6, 8.4}, {9.2, 7.2}}));
         }},
        {u"eye"_qs,
         [](const Pen &pen) {
             QPainterPath outline({2, 12});
             outline.quadTo(12, 1.5, 22, 12);
             outline.quadTo(12, 22.5, 2, 12);
             pen.stroke(outline);
             pen.dot(12, 12, 3.2);
         }},
        {u"pencil"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::polyline({{15.5, 4.5}, {19.5, 8.5}, {8.5, 19.5}, {4, 20}, {4.5, 15.5}},
                                      true));
             pen.line(13.3, 6.7, 17.3, 10.7, 1.5);
         }},
        {u"arrow.down.doc"_qs,
         [](const Pen &pen) {
             pen.stroke(page(5.5, 3, 18.5, 21));
             pen.line(12, 9, 12, 17);
             pen.stroke(Pen::polyline({{8.8, 14}, {12, 17.2}, {15.2, 14}}));
         }},
        {u"textformat"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::polyline({{2.5, 19}, {7.5, 5}, {12.5, 19}}));
             pen.line(4.6, 14, 10.4, 14);
             pen.stroke(Pen::circle(17.5, 16, 3));
             pen.line(20.5, 12.5, 20.5, 19);
         }},
        {u"doc.on.doc"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::polyline({{8.5, 5.5}, {8.5, 3}, {19.5, 3}, {19.5, 16.5}, {17, 16.5}}));
             pen.stroke(Pen::rounded(4.5, 7, 12, 14.5, 2));
         }},
        {u"text.append"_qs,
         [](const Pen &pen) {
             pen.line(3, 5, 21, 5);
             pen.line(3, 10, 21, 10);
             pen.line(3, 15, 11, 15);
             pen.line(13.5, 17.5, 21, 17.5);
             pen.line(17.25, 13.75, 17.25, 21.25);
         }},
        {u"wand.and.stars"_qs,
         [](const Pen &pen) {
             pen.line(4, 20, 15, 9, 2.4);
             star(pen, 18.5, 5.5, 3.2);
             star(pen, 10.5, 4.5, 2.2);
             star(pen, 19.5, 13.5, 2.2);
         }},
        {u"safari"_qs,
         [](const Pen &pen) {
             pen.stroke(Pen::circle(12, 12, 9.2));
             pen.fill(Pen::polyline({{16, 8}, {13.3, 13.3}, {8, 16}, {10.7, 10.7}}, true));
         }},
        {u"folder"_qs,
         [](const Pen &pen) {
             QPainterPath path({3, 7});
             path.lineTo(3, 18.5);
             path.quadTo(3, 20, 4.5, 20);
             path.lineTo(19.5, 20);
             path.quadTo(21, 20, 21, 18.5);
             path.lineTo(21, 9);
             path.quadTo(21, 7.5, 19.5, 7.5);
             path.lineTo(12, 7.5);
             path.lineTo(10, 5);
             path.lineTo(4.5, 5);
             path.quadTo(3, 5, 3, 6.5);
             path.closeSubpath();
             pen.stroke(path);
         }},
        {u"trash"_qs,
         [](const Pen &pen) {
             pen.line(4, 6.5, 20, 6.5);
             pen.stroke(Pen::polyline({{9.5, 6.5}, {9.5, 3.8}, {14.5, 3.8}, {14.5, 6.5}}));
             pen.stroke(Pen::polyline({{6, 6.5}, {7.2, 20.5}, {16.8, 20.5}, {18, 6.5}}));
             pen.line(10.2, 10, 10.4, 17, 1.5);
             pen.line(13.8, 10, 13.6, 17, 1.5);
         }},
    };
    return table;
}

// Symbolic icons of the freedesktop naming and of the common themes.
const QHash<QString, QStringList> &themeTable()
{
    static const QHash<QString, QStringList> table = {
        {u"magnifyingglass"_qs, {u"system-search-symbolic"_qs, u"edit-find-symbolic"_qs}},
        {u"xmark.circle.fill"_qs, {u"edit-clear-symbolic"_qs}},
        {u"paperclip"_qs, {u"mail-attachment-symbolic"_qs}},
        {u"accessibility"_qs, {u"preferences-desktop-accessibility-symbolic"_qs}},
        {u"keyboard.badge.ellipsis"_qs, {u"input-keyboard-symbolic"_qs}},
        {u"doc.on.clipboard"_qs, {u"edit-paste-symbolic"_qs}},
        {u"pause.circle"_qs, {u"media-playback-pause-symbolic"_qs}},
        {u"photo"_qs, {u"image-x-generic-symbolic"_qs}},
        {u"doc"_qs, {u"text-x-generic-symbolic"_qs}},
        {u"doc.richtext"_qs, {u"x-office-document-symbolic"_qs}},
        {u"app.dashed"_qs, {u"application-x-executable-symbolic"_qs}},
        {u"app"_qs, {u"application-x-executable-symbolic"_qs}},
        {u"checkmark"_qs, {u"object-select-symbolic"_qs}},
        {u"exclamationmark.triangle.fill"_qs, {u"dialog-warning-symbolic"_qs}},
        {u"pin"_qs, {u"view-pin-symbolic"_qs}},
        {u"pin.fill"_qs, {u"view-pin-symbolic"_qs}},
        {u"text.badge.star"_qs, {u"starred-symbolic"_qs}},
        {u"clock"_qs, {u"document-open-recent-symbolic"_qs}},
        {u"calendar"_qs, {u"x-office-calendar-symbolic"_qs}},
        {u"arrow.counterclockwise"_qs, {u"edit-undo-symbolic"_qs}},
        {u"eye"_qs, {u"document-print-preview-symbolic"_qs}},
        {u"pencil"_qs, {u"document-edit-symbolic"_qs}},
        {u"arrow.down.doc"_qs, {u"edit-paste-symbolic"_qs}},
        {u"textformat"_qs, {u"format-text-plaintext-symbolic"_qs}},
        {u"doc.on.doc"_qs, {u"edit-copy-symbolic"_qs}},
        {u"text.append"_qs, {u"list-add-symbolic"_qs}},
        {u"wand.and.stars"_qs, {u"tools-check-spelling-symbolic"_qs}},
        {u"safari"_qs, {u"web-browser-symbolic"_qs}},
        {u"folder"_qs, {u"folder-symbolic"_qs}},
        {u"trash"_qs, {u"user-trash-symbolic"_qs, u"edit-delete-symbolic"_qs}},
    };
    return table;
}

QPixmap blank(QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Paints every opaque pixel in color, keeping the coverage: a theme icon becomes a symbol.
void tint(QPixmap &pixmap, const QColor &color)
{
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), color);
}

} // namespace

std::optional<QPixmap> PickerSymbols::themed(const QStringList &themeNames, QSize size,
                                             const QColor &color, qreal devicePixelRatio)
{
    for (const QString &name : themeNames) {
        if (!QIcon::hasThemeIcon(name))
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        QPixmap pixmap = blank(size, devicePixelRatio);
        {
            QPainter painter(&pixmap);
            icon.paint(&painter, QRect(QPoint(0, 0), size));
        }
        tint(pixmap, color);
        return pixmap;
    }
    return std::nullopt;
}

QPixmap PickerSymbols::drawn(const QString &symbolName, QSize size, const QColor &color,
                             qreal devicePixelRatio)
{
    QPixmap pixmap = blank(size, devicePixelRatio);
    const Drawing drawing = drawings().value(symbolName);
    if (!drawing)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    painter.scale(side / grid, side / grid);
    drawing(Pen(painter, color));
    return pixmap;
}

QPixmap PickerSymbols::cached(const QString &symbolName, QSize size, const QColor &color,
                              qreal devicePixelRatio, const std::function<QPixmap()> &make)
{
    const QString key = QStringLiteral("pellora.symbol/%1/%2x%3/%4/%5")
                            .arg(symbolName)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.name(QColor::HexArgb))
                            .arg(devicePixelRatio);
    QPixmap found;
    if (QPixmapCache::find(key, &found))
        return found;
    QPixmap result = make();
    QPixmapCache::insert(key, result);
    return result;
}

QIcon PickerSymbols::iconOf(const std::function<QPixmap(QSize)> &pixmapAt)
{
    QIcon icon;
    for (int side : {16, 20, 24, 32})
        icon.addPixmap(pixmapAt(QSize(side, side)));
    return icon;
}

QPixmap PickerSymbols::pixmap(const QString &symbolName, QSize size, const QColor &color,
                              qreal devicePixelRatio)
{
    return cached(symbolName, size, color, devicePixelRatio, [&] {
        return themed(themeTable().value(symbolName), size, color, devicePixelRatio)
            .value_or(drawn(symbolName, size, color, devicePixelRatio));
    });
}

QIcon PickerSymbols::icon(const QString &symbolName, const QColor &color)
{
    return iconOf([&](QSize size) { return pixmap(symbolName, size, color); });
}

QStringList PickerSymbols::themeNames(const QString &symbolName)
{
    return themeTable().value(symbolName);
}

bool PickerSymbols::canDraw(const QString &symbolName)
{
    return drawings().contains(symbolName);
}

} // namespace pellora
