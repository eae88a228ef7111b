#pragma once

#include <QByteArray>

namespace pellora {

// Whether a window-system event that the toolkit hands a window (QWidget::nativeEvent) tells
// that the X server has given that window the keyboard focus. The toolkit's own idea of the
// focus can run ahead of the server's: it takes an activation message for its window, which it
// sees go by on its way to the window manager, as the focus itself.
bool isServerFocusIn(const QByteArray &eventType, const void *message);
// Whether the toolkit runs on an X server, and so hands its windows the server's focus events;
// otherwise its own idea of the focus is all there is.
bool windowSystemReportsServerFocus();

} // namespace pellora
