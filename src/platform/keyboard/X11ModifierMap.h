#pragma once

#include "platform/keyboard/KeyEvents.h"

#include <functional>
#include <vector>

// Xlib's display type, declared the way Xlib does so that no Xlib header leaks from here.
typedef struct _XDisplay Display;

namespace pellora {

// The server's modifier mapping read once: which keys carry Shift, Ctrl, Alt and Super (the
// event flags they stand for: Ctrl is Command, Super is Control, Alt is Option), which carry
// AltGr (ISO_Level3_Shift, Mode_switch or ISO_Level5_Shift: they choose another level or group
// of the keys typed with them, and stand for no event flag), the X modifier masks of those and
// of NumLock. Mod1 to Mod5 carry whatever the layout puts there, so Alt, Super, AltGr and
// NumLock are found by their keysyms. Caps Lock is no row: a key let go and pressed again for
// it would switch its lock. Read it again after a mapping change.
class X11ModifierMap {
public:
    struct Row {
        EventFlags flag = 0;   // 0: AltGr's row
        unsigned int mask = 0; // the X modifier mask of the row
        std::vector<unsigned char> keycodes;
    };

    static X11ModifierMap read(Display *display);

    const std::vector<Row> &rows() const { return m_rows; }
    // Whether the key carries one of the rows.
    bool isModifierKey(unsigned char keycode) const;
    // The X modifier mask that stands for the event flags; 0 for flags the layout lacks.
    unsigned int maskForFlags(EventFlags flags) const;
    // The mask NumLock sets (0 when no key carries it) and the one CapsLock sets.
    unsigned int numLockMask() const { return m_numLockMask; }
    static unsigned int capsLockMask();
    // The event flags of the modifier keys that are down.
    EventFlags flagsOfKeysDown(const std::function<bool(unsigned char keycode)> &isDown) const;

private:
    std::vector<Row> m_rows;
    unsigned int m_numLockMask = 0;
};

} // namespace pellora
