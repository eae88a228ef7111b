#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

namespace pellora {

// The outline of Pellora's mark in rect: one open path on a 110 by 110 grid, stretched with
// the rectangle in each direction.
QPainterPath pelloraMarkPath(const QRectF &rect);

// The mark beside the name at the top of the sidebar: the outline stroked in the primary text
// colour and a small accent dot at its lower right. Decorative: hidden from assistive
// technologies.
class BrandMark : public QWidget {
    Q_OBJECT

public:
    explicit BrandMark(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace pellora
