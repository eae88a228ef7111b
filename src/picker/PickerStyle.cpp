#include "picker/PickerStyle.h"

#include <QWidget>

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

void applyColorScheme(QWidget *widget, ColorScheme scheme)
{
    widget->setPalette(AppPalette::widgetPalette(scheme));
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
