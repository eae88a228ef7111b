#pragma once

#include "picker/AppPalette.h"

#include <QFont>

class QWidget;

namespace pellora {

// The picker's type sizes, in pixels, after the desktop's text styles: body for titles,
// caption and caption2 for the lines under them.
namespace pickerFonts {
QFont body(const QFont &base);
QFont caption(const QFont &base);
QFont caption2(const QFont &base);
// A font of this pixel size and weight.
QFont sized(const QFont &base, qreal pixelSize, QFont::Weight weight = QFont::Normal);
} // namespace pickerFonts

// The scheme a picker widget is drawn in: its palette's window colour tells.
ColorScheme colorSchemeOf(const QWidget *widget);

// Sets the colour the widget draws its text in (labels and buttons), keeping the rest of the
// palette it inherits.
void setTextColor(QWidget *widget, const QColor &color);

// The room at either side of a push button's title.
inline constexpr int buttonSidePadding = 12;

// Makes every window, menu and dialog of the application follow the appearance setting: one
// button style (Fusion, which draws from the palette alone, with the desktop's padding), the
// scheme's palette, or the desktop's own palette for "system".
void applyApplicationAppearance(PelloraAppearance appearance);

// Gives the widget (and its children) the picker's palette for the scheme.
void applyColorScheme(QWidget *widget, ColorScheme scheme);

// Gives a window of the picker (a menu, an alert, a sheet) the colours of the widget it belongs
// to: palettes reach child widgets but stop at windows, which take the application's.
void takeSchemeOf(const QWidget *owner, QWidget *window);

// A one-pixel line between parts of the picker: horizontal, or vertical between columns.
QWidget *makeDivider(QWidget *parent, Qt::Orientation orientation = Qt::Horizontal);

} // namespace pellora
