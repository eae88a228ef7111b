#include "platform/keyboard/X11ModifierMap.h"

#include <algorithm>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pellora {

namespace {

struct RowMeaning {
    EventFlags flag = 0;
    bool altGr = false;
    bool numLock = false;
};

RowMeaning meaningOfRow(Display *display, int row, const std::vector<unsigned char> &keycodes)
{
    if (row == ShiftMapIndex)
        return {EventFlag::shift};
    if (row == ControlMapIndex)
        return {EventFlag::command};
    if (row == LockMapIndex)
        return {};
    for (const unsigned char keycode : keycodes) {
        switch (XkbKeycodeToKeysym(display, keycode, 0, 0)) {
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return {EventFlag::option};
        case XK_Super_L:
        case XK_Super_R:
            return {EventFlag::control};
        case XK_ISO_Level3_Shift:
        case XK_Mode_switch:
        case XK_ISO_Level5_Shift:
            return {.altGr = true};
        case XK_Num_Lock:
            return {.numLock = true};
        default:
            break;
        }
    }
    return {};
}

} // namespace

X11ModifierMap X11ModifierMap::read(Display *display)
{
    X11ModifierMap result;
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return result;
    for (int row = 0; row < 8; ++row) {
        std::vector<unsigned char> keycodes;
        for (int column = 0; column < map->max_keypermod; ++column) {
            const KeyCode keycode = map->modifiermap[row * map->max_keypermod + column];
            if (keycode != 0)
                keycodes.push_back(keycode);
        }
        if (keycodes.empty())
            continue;
        const RowMeaning meaning = meaningOfRow(display, row, keycodes);
        if (meaning.numLock)
            result.m_numLockMask = 1u << row;
        else if (meaning.flag != 0 || meaning.altGr)
            result.m_rows.push_back({meaning.flag, 1u << row, std::move(keycodes)});
    }
    XFreeModifiermap(map);
    return result;
}

unsigned int X11ModifierMap::maskForFlags(EventFlags flags) const
{
    unsigned int mask = 0;
    for (const Row &row : m_rows) {
        if (flags & row.flag)
            mask |= row.mask;
    }
    return mask;
}

bool X11ModifierMap::isModifierKey(unsigned char keycode) const
{
    return std::ranges::any_of(m_rows, [&](const Row &row) {
        return std::ranges::find(row.keycodes, keycode) != row.keycodes.end();
    });
}

unsigned int X11ModifierMap::capsLockMask()
{
    return LockMask;
}

EventFlags
X11ModifierMap::flagsOfKeysDown(const std::function<bool(unsigned char keycode)> &isDown) const
{
    EventFlags flags = 0;
    for (const Row &row : m_rows) {
        if (std::ranges::any_of(row.keycodes, isDown))
            flags |= row.flag;
    }
    return flags;
}

} // namespace pellora
