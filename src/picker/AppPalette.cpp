#include "picker/AppPalette.h"

#include <QGuiApplication>
#include <optional>

namespace pellora {

namespace {

QColor rgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

} // namespace

ColorScheme resolvedColorScheme(PelloraAppearance appearance, ColorScheme desktopScheme)
{
    switch (appearance) {
    case PelloraAppearance::system:
        return desktopScheme;
    case PelloraAppearance::light:
        return ColorScheme::light;
    case PelloraAppearance::dark:
        return ColorScheme::dark;
    }
    return desktopScheme;
}

namespace {

// The desktop's palette while the application's own is Pellora's: the one thing about the
// desktop that the application cannot read back then.
std::optional<QPalette> &replacedDesktopPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

} // namespace

QPalette desktopPalette()
{
    return replacedDesktopPalette().value_or(QGuiApplication::palette());
}

void keepDesktopPaletteWhileReplaced(bool replaced)
{
    std::optional<QPalette> &kept = replacedDesktopPalette();
    if (replaced && !kept)
        kept = QGuiApplication::palette();
    else if (!replaced)
        kept.reset();
}

ColorScheme desktopColorScheme()
{
    const QPalette palette = desktopPalette();
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark
                                                             : ColorScheme::light;
}

NamedColor::NamedColor(QString name, QColor light, QColor dark)
    : m_name(std::move(name))
    , m_light(light)
    , m_dark(dark)
{
}

// A clear blue accent that reads on both backgrounds; warm amber for warnings and a clear
// green for good states, so the three are told apart also by hue.
const NamedColor &AppPalette::accent()
{
    static const NamedColor color(u"PelloraAccent"_qs, rgb(0x1A, 0x73, 0xC8),
                                  rgb(0x5A, 0xA9, 0xF5));
    return color;
}

const NamedColor &AppPalette::success()
{
    static const NamedColor color(u"PelloraSuccess"_qs, rgb(0x1E, 0x86, 0x4A),
                                  rgb(0x4C, 0xC3, 0x7A));
    return color;
}

const NamedColor &AppPalette::warning()
{
    static const NamedColor color(u"PelloraWarning"_qs, rgb(0xB9, 0x5C, 0x00),
                                  rgb(0xF2, 0xA1, 0x3B));
    return color;
}

const NamedColor &AppPalette::windowBackground()
{
    static const NamedColor color(u"PelloraWindowBackground"_qs, rgb(0xFA, 0xFA, 0xFB),
                                  rgb(0x23, 0x24, 0x28));
    return color;
}

const NamedColor &AppPalette::panelBorder()
{
    static const NamedColor color(u"PelloraPanelBorder"_qs, rgb(0xD9, 0xDB, 0xE0),
                                  rgb(0x3E, 0x40, 0x46));
    return color;
}

const NamedColor &AppPalette::controlFill()
{
    static const NamedColor color(u"PelloraControlFill"_qs, rgb(0xEC, 0xED, 0xF0),
                                  rgb(0x32, 0x34, 0x39));
    return color;
}

const NamedColor &AppPalette::selectedSecondaryText()
{
    static const NamedColor color(u"PelloraSelectedSecondaryText"_qs, rgb(0x3B, 0x4A, 0x5C),
                                  rgb(0xC4, 0xCF, 0xDC));
    return color;
}

const NamedColor &AppPalette::secondaryText()
{
    static const NamedColor color(u"PelloraSecondaryText"_qs, rgb(0x5F, 0x63, 0x6B),
                                  rgb(0xA3, 0xA7, 0xAF));
    return color;
}

const NamedColor &AppPalette::mutedText()
{
    static const NamedColor color(u"PelloraMutedText"_qs, rgb(0x8A, 0x8E, 0x96),
                                  rgb(0x7C, 0x80, 0x88));
    return color;
}

const NamedColor &AppPalette::accentForeground()
{
    static const NamedColor color(u"PelloraAccentForeground"_qs, rgb(0xFF, 0xFF, 0xFF),
                                  rgb(0x0E, 0x1A, 0x26));
    return color;
}

const NamedColor &AppPalette::controlBorder()
{
    static const NamedColor color(u"PelloraControlBorder"_qs, rgb(0xC6, 0xC9, 0xCF),
                                  rgb(0x4A, 0x4D, 0x54));
    return color;
}

const QColor &AppPalette::statusAmber()
{
    static const QColor color = QColor::fromRgbF(1.0f, 0.69f, 0.18f, 1.0f);
    return color;
}

QColor AppPalette::primaryText(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? rgb(0xEC, 0xED, 0xEF) : rgb(0x1D, 0x1F, 0x23);
}

QPalette AppPalette::widgetPalette(ColorScheme scheme)
{
    QPalette palette;
    const QColor background = windowBackground().in(scheme);
    const QColor text = primaryText(scheme);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::AlternateBase, controlFill().in(scheme));
        palette.setColor(group, QPalette::Button, controlFill().in(scheme));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::ToolTipBase, controlFill().in(scheme));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Highlight, accent().in(scheme));
        palette.setColor(group, QPalette::HighlightedText, accentForeground().in(scheme));
        palette.setColor(group, QPalette::PlaceholderText, secondaryText().in(scheme));
        palette.setColor(group, QPalette::Link, accent().in(scheme));
        palette.setColor(group, QPalette::Mid, panelBorder().in(scheme));
        palette.setColor(group, QPalette::Light, controlFill().in(scheme));
        palette.setColor(group, QPalette::Midlight, controlFill().in(scheme));
        palette.setColor(group, QPalette::Dark, controlBorder().in(scheme));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 60));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Button, controlFill().in(scheme));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, mutedText().in(scheme));
    palette.setColor(QPalette::Disabled, QPalette::Text, mutedText().in(scheme));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, mutedText().in(scheme));
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, mutedText().in(scheme));
    return palette;
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace pellora
