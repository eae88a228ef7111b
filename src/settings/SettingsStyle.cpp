#include "settings/SettingsStyle.h"

#include "picker/PickerStyle.h"

#include <QEvent>
#include <QPainter>

namespace pellora {

namespace settingsFonts {

QFont caption(const QFont &base)
{
    return pickerFonts::caption(base);
}

QFont headline(const QFont &base)
{
    return pickerFonts::sized(base, 13, QFont::DemiBold);
}

QFont sized(const QFont &base, qreal pixelSize, QFont::Weight weight)
{
    return pickerFonts::sized(base, pixelSize, weight);
}

} // namespace settingsFonts

ColoredLabel::ColoredLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void ColoredLabel::setColor(const NamedColor *color)
{
    m_color = color;
    applyColor();
}

void ColoredLabel::setWrapping()
{
    setWordWrap(true);
    // Expanding: inside a leading-aligned panel the text takes the panel's whole width and
    // wraps only where the pane ends.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void ColoredLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
}

void ColoredLabel::applyColor()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor color = m_color ? m_color->in(scheme) : AppPalette::primaryText(scheme);
    // Links (a link row's address) take the accent, readable on either scheme's background.
    const QColor link = AppPalette::accent().in(scheme);
    if (palette().color(QPalette::WindowText) == color && palette().color(QPalette::Link) == link)
        return;
    m_applying = true;
    setTextColor(this, color);
    QPalette withLink = palette();
    withLink.setColor(QPalette::Link, link);
    setPalette(withLink);
    m_applying = false;
}

PanelDivider::PanelDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::panelBorder().in(colorSchemeOf(this)));
}

} // namespace pellora
