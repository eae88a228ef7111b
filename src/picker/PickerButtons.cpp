#include "picker/PickerButtons.h"

#include "picker/PickerStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace pellora {

PickerButton::PickerButton(const QString &title, Look look, QWidget *parent)
    : QPushButton(title, parent)
    , m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title);
    setFont(look == Look::prominent ? pickerFonts::sized(font(), 13, QFont::DemiBold)
                                    : pickerFonts::body(font()));
}

QSize PickerButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int horizontal = m_look == Look::prominent ? 16 : 6;
    const int vertical = m_look == Look::prominent ? 6 : 3;
    return {metrics.horizontalAdvance(text()) + 2 * horizontal, metrics.height() + 2 * vertical};
}

void PickerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor accent = AppPalette::accent().in(scheme);
    if (m_look == Look::prominent) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, isDown()       ? accent.darker(115)
                                : underMouse() ? accent.lighter(108)
                                               : accent);
        if (hasFocus())
            painter.strokePath(shape, QPen(AppPalette::accentForeground().in(scheme), 1.5));
        painter.setPen(AppPalette::accentForeground().in(scheme));
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    QFont font = this->font();
    font.setUnderline(underMouse() || hasFocus());
    painter.setFont(font);
    painter.setPen(isDown() ? accent.darker(120) : accent);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pellora
