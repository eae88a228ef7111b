#include "picker/StatusDot.h"

#include "picker/PickerStyle.h"

#include <QPainter>

namespace pellora {

StatusDot::StatusDot(int diameter, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QString());
}

void StatusDot::setColor(const NamedColor *color)
{
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color->in(colorSchemeOf(this)));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace pellora
