#pragma once

#include "picker/SymbolLabel.h"

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pellora {

// The settings window's symbols by their symbol names: those only the settings window shows
// ("switch.2", "lock.fill") from the icon theme or drawn, every other name as the picker draws
// it. Always in one colour.
class SettingsSymbols {
public:
    static QPixmap pixmap(const QString &symbolName, QSize size, const QColor &color,
                          qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &symbolName, const QColor &color);
    // Whether the symbol can be drawn without an icon theme (here or by the picker).
    static bool canDraw(const QString &symbolName);
    // Draws one of the settings window's own symbols without the theme.
    static QPixmap drawn(const QString &symbolName, QSize size, const QColor &color,
                         qreal devicePixelRatio = 1.0);
};

// A symbol label that shows the settings window's symbols.
class SettingsSymbolLabel : public SymbolLabel {
    Q_OBJECT

public:
    using SymbolLabel::SymbolLabel;

protected:
    QPixmap symbolPixmap(const QString &symbolName, QSize size, const QColor &color,
                         qreal devicePixelRatio) const override;
};

} // namespace pellora
