#pragma once

#include <QtGlobal>
#include <map>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace pellora {

// Where a virtual key code lies on the server's current keyboard, and which virtual key code a
// key stands for. Modifier keys go by their XKB key names (RCTL is the right Ctrl key whatever
// keysym the layout gives it). Other keys go by the keysym they stand for, wherever the layout
// puts it (V is V on any layout, 1 is the key that types 1 with or without Shift), and by their
// place on the keyboard where the layout lacks that keysym (Ctrl+C on a Cyrillic layout is the
// key in C's place, as applications read it). Read afresh from the server, never from Xlib's
// copy of the map; read it again after a mapping change.
class X11KeyLocator {
public:
    static X11KeyLocator read(Display *display);

    std::optional<unsigned char> keycodeOf(quint32 keyCode) const;
    // The virtual key code that the key of the keycode stands for (keycodeOf's inverse). A key
    // that bears the keysyms of two codes stands for the one whose place it has on a US
    // keyboard when that is one of them (the French key of 4 types an apostrophe first, and
    // still is the key of 4), else for the one on its lower level (the German key in Z's
    // place types y, and is Y).
    std::optional<quint32> virtualKeyCodeAt(unsigned char keycode) const;

private:
    // How directly a key stands for a code: the group and level of its keysym, and last the
    // key that is there only by its place.
    struct Place {
        unsigned char keycode = 0;
        int rank = 0;
    };
    void place(quint32 keyCode, Place where);

    std::map<std::string, unsigned char> m_keycodesByName;
    std::map<quint32, Place> m_places;
    // The keys that bear, on some level, the keysym of the code whose place they have.
    std::map<unsigned char, quint32> m_codesInTheirOwnPlace;
};

} // namespace pellora
