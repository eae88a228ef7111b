#pragma once

#include "viewmodel/PelloraAppearance.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace pellora {

// Light or dark: the two looks every interface colour has.
enum class ColorScheme { light, dark };

// The scheme the user's appearance choice gives; "system" follows the desktop.
ColorScheme resolvedColorScheme(PelloraAppearance appearance, ColorScheme desktopScheme);
// The desktop's scheme as its palette shows it (a dark window colour: dark).
ColorScheme desktopColorScheme();
// The palette the desktop gives the application: the application's palette itself, or while
// Pellora's own replaces it (a chosen light or dark appearance), the one it replaced.
QPalette desktopPalette();
// Keeps the desktop's palette before the application's is replaced, and gives it back.
void keepDesktopPaletteWhileReplaced(bool replaced);

// One named interface colour with its value in each scheme.
class NamedColor {
public:
    NamedColor(QString name, QColor light, QColor dark);

    const QString &name() const { return m_name; }
    QColor in(ColorScheme scheme) const { return scheme == ColorScheme::dark ? m_dark : m_light; }

private:
    QString m_name;
    QColor m_light;
    QColor m_dark;
};

// The interface's own colours: every part that does not use a plain palette colour takes its
// colour from here. Each member is made on its first read and shared from then on.
class AppPalette {
public:
    static const NamedColor &accent();
    static const NamedColor &success();
    static const NamedColor &warning();
    static const NamedColor &windowBackground();
    static const NamedColor &panelBorder();
    static const NamedColor &controlFill();
    static const NamedColor &selectedSecondaryText();
    static const NamedColor &secondaryText();
    static const NamedColor &mutedText();
    static const NamedColor &accentForeground();
    static const NamedColor &controlBorder();
    // The status icon's amber, the same in both schemes.
    static const QColor &statusAmber();

    // The primary text colour of each scheme (the palette's WindowText).
    static QColor primaryText(ColorScheme scheme);
    // A widget palette for the scheme: window and base from windowBackground, text in
    // primaryText, highlight in accent, placeholder text in secondaryText.
    static QPalette widgetPalette(ColorScheme scheme);
};

// The colour with the given opacity (0 to 1) applied to its own alpha.
QColor withOpacity(QColor color, double opacity);

} // namespace pellora
