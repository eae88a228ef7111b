#include "app/PaintMarks.h"

#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace pellora {

void PaintMarks::watchIfAsked(QWidget &window)
{
    if (qEnvironmentVariableIsSet("PELLORA_PAINT_MARKS"))
        window.installEventFilter(new PaintMarks(&window));
}

bool PaintMarks::eventFilter(QObject *watched, QEvent *event)
{
    // A window paints everything that changed, and flushes it to the screen, while it handles
    // its update request: the mark goes out once that is done.
    if (event->type() != QEvent::UpdateRequest || m_painting)
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isVisible())
        return false;
    m_painting = true;
    watched->event(event);
    m_painting = false;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "pellora-paint %lld\n",
                 static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stderr);
    return true;
}

} // namespace pellora
