#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pellora {

// The picker's symbols by their symbol names ("pin.fill", "magnifyingglass"). Each name maps to
// freedesktop theme icons; when the theme has none of them (a bare machine without an icon
// theme) the symbol is drawn. Either way it is drawn in one colour, as symbols are.
class PickerSymbols {
public:
    // The symbol at size (in device-independent pixels) in color, for a screen of the given
    // pixel ratio. Rendered once per name, size, colour and ratio, then cached.
    static QPixmap pixmap(const QString &symbolName, QSize size, const QColor &color,
                          qreal devicePixelRatio = 1.0);
    // An icon of the symbol in one colour, for buttons and menus.
    static QIcon icon(const QString &symbolName, const QColor &color);
    // The theme icon names tried for a symbol, in order (empty when none fits).
    static QStringList themeNames(const QString &symbolName);
    // Whether a drawing exists for the symbol (every symbol the picker uses has one).
    static bool canDraw(const QString &symbolName);
    // Draws the symbol without the theme, as on a machine with no icon theme.
    static QPixmap drawn(const QString &symbolName, QSize size, const QColor &color,
                         qreal devicePixelRatio = 1.0);
    // The first of the theme icons that the theme has, tinted in color; none when it has none.
    // For windows that add symbols of their own.
    static std::optional<QPixmap> themed(const QStringList &themeNames, QSize size,
                                         const QColor &color, qreal devicePixelRatio = 1.0);
    // The picture make renders, made once per symbol name, size, colour and ratio and then
    // taken from the cache.
    static QPixmap cached(const QString &symbolName, QSize size, const QColor &color,
                          qreal devicePixelRatio, const std::function<QPixmap()> &make);
    // An icon in one colour at the sizes buttons and menus use, from a symbol's pictures.
    static QIcon iconOf(const std::function<QPixmap(QSize)> &pixmapAt);
};

} // namespace pellora
