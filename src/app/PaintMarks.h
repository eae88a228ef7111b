#pragma once

#include <QObject>

class QWidget;

namespace pellora {

// Writes "pellora-paint <nanoseconds>" to standard error each time a shown window has painted
// and put a frame on the screen, the time read from the monotonic clock that every process of
// the machine shares. Only when PELLORA_PAINT_MARKS is set: the application figures measure
// from a key press in another process to the frame it led to.
class PaintMarks final : public QObject {
public:
    // Watches the window when the variable is set; otherwise does nothing.
    static void watchIfAsked(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_painting = false;
};

} // namespace pellora
