#include "picker/PickerStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

namespace pellora {

namespace pickerFonts {

QFont sized(const QFont &base, qreal pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

QFont body(const QFont &base)
{
    return sized(base, 13);
}

QFont caption(const QFont &base)
{
    return sized(base, 11.5);
}

QFont caption2(const QFont &base)
{
    return sized(base, 11);
}

} // namespace pickerFonts

ColorScheme colorSchemeOf(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark
                                                                       : ColorScheme::light;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

namespace {

// Fusion, which draws from the palette alone, with buttons padded as the desktop pads its own:
// Fusion's few pixels at either side of a button's title read as cramped.
class PelloraStyle : public QProxyStyle {
public:
    PelloraStyle()
        : QProxyStyle(QStyleFactory::create(u"Fusion"_qs))
    {
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize made = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_PushButton)
            return made;
        // Only wider: the button's margin metric would add as much to its height.
        const int fusionSides = pixelMetric(PM_ButtonMargin, option, widget) +
                                2 * pixelMetric(PM_DefaultFrameWidth, option, widget);
        made.rwidth() += std::max(0, 2 * buttonSidePadding - fusionSides);
        return made;
    }
};

} // namespace

void applyApplicationAppearance(PelloraAppearance appearance)
{
    if (!dynamic_cast<PelloraStyle *>(QApplication::style()))
        QApplication::setStyle(new PelloraStyle);
    if (appearance == PelloraAppearance::system) {
        const QPalette desktop = desktopPalette();
        keepDesktopPaletteWhileReplaced(false);
        QApplication::setPalette(desktop);
        return;
    }
    const ColorScheme scheme = resolvedColorScheme(appearance, desktopColorScheme());
    keepDesktopPaletteWhileReplaced(true);
    QApplication::setPalette(AppPalette::widgetPalette(scheme));
}

void applyColorScheme(QWidget *widget, ColorScheme scheme)
{
    widget->setPalette(AppPalette::widgetPalette(scheme));
}

void takeSchemeOf(const QWidget *owner, QWidget *window)
{
    if (owner)
        window->setPalette(owner->palette());
}

QWidget *makeDivider(QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QWidget(parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

} // namespace pellora
