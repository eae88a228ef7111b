#pragma once

#include "picker/AppPalette.h"

#include <QWidget>

namespace pellora {

// A small round light in one of the palette's colours (the picker header's status, the
// settings sidebar's update status); hidden from screen readers, whose text stands beside it.
class StatusDot : public QWidget {
public:
    StatusDot(int diameter, QWidget *parent);

    void setColor(const NamedColor *color);
    const NamedColor *color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const NamedColor *m_color = &AppPalette::success();
};

} // namespace pellora
