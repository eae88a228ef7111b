#pragma once

#include <QtGlobal>
#include <map>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace pellora {

// Where a virtual key code lies on the server's current keyboard: modifier keys by their XKB
// key names (RCTL is the right Ctrl key whatever keysym the layout gives it), other keys by
// the keysym they stand for. Read it again after a mapping change.
class X11KeyLocator {
public:
    static X11KeyLocator read(Display *display);

    std::optional<unsigned char> keycodeOf(Display *display, quint32 keyCode) const;

private:
    std::map<std::string, unsigned char> m_keycodesByName;
};

} // namespace pellora
