#include "settings/BrandMark.h"

#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"

#include <QPainter>

namespace pellora {

QPainterPath pelloraMarkPath(const QRectF &rect)
{
    const auto at = [&rect](qreal a, qreal b) {
        return QPointF(rect.left() + rect.width() * (a / 110.0),
                       rect.top() + rect.height() * (b / 110.0));
    };
    QPainterPath path(at(68, 27));
    path.lineTo(at(50, 45));
    path.lineTo(at(35.5, 60));
    path.cubicTo(at(30.5, 70.5), at(40.5, 80.5), at(52, 77));
    path.lineTo(at(77, 52));
    path.cubicTo(at(88, 41), at(78.5, 28), at(68, 33));
    path.lineTo(at(44, 57));
    return path;
}

BrandMark::BrandMark(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(28, 28);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandMark::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorSchemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QPen pen(AppPalette::primaryText(scheme), 2.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(centre.x() - 12 - 0.7, centre.y() - 12 + 0.7, 24, 24);
    painter.drawPath(pelloraMarkPath(frame));
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::accent().in(scheme));
    painter.drawEllipse(QPointF(centre.x() + 6.5, centre.y() + 7.5), 1.7, 1.7);
}

} // namespace pellora
