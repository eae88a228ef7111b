#include "platform/keyboard/X11Keyboard.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pellora {

namespace {

std::optional<KeySym> keysymForVirtualKey(quint32 key)
{
    switch (key) {
    case VirtualKeyCode::v:
        return XK_v;
    case VirtualKeyCode::deleteKey:
        return XK_BackSpace;
    case VirtualKeyCode::leftArrow:
        return XK_Left;
    default:
        return std::nullopt;
    }
}

// The keys of one modifier as the server maps them, with the event flag it stands for.
struct ModifierKeys {
    EventFlags flag = 0;
    std::vector<KeyCode> keycodes;
};

EventFlags flagForModifierRow(Display *display, int row, const std::vector<KeyCode> &keycodes)
{
    if (row == ShiftMapIndex)
        return EventFlag::shift;
    if (row == ControlMapIndex)
        return EventFlag::command;
    if (row == LockMapIndex)
        return 0;
    // Mod1 to Mod5 carry whatever the layout puts there: find Alt and Super by their keysyms.
    for (const KeyCode keycode : keycodes) {
        switch (XkbKeycodeToKeysym(display, keycode, 0, 0)) {
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return EventFlag::option;
        case XK_Super_L:
        case XK_Super_R:
            return EventFlag::control;
        default:
            break;
        }
    }
    return 0;
}

std::vector<ModifierKeys> modifierKeys(Display *display)
{
    std::vector<ModifierKeys> result;
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return result;
    for (int row = 0; row < 8; ++row) {
        std::vector<KeyCode> keycodes;
        for (int column = 0; column < map->max_keypermod; ++column) {
            const KeyCode keycode = map->modifiermap[row * map->max_keypermod + column];
            if (keycode != 0)
                keycodes.push_back(keycode);
        }
        const EventFlags flag = flagForModifierRow(display, row, keycodes);
        if (flag != 0 && !keycodes.empty())
            result.push_back({flag, std::move(keycodes)});
    }
    XFreeModifiermap(map);
    return result;
}

class KeyMap {
public:
    explicit KeyMap(Display *display) { XQueryKeymap(display, m_keys.data()); }
    bool isDown(KeyCode keycode) const { return m_keys[keycode / 8] & (1 << (keycode % 8)); }

private:
    std::array<char, 32> m_keys{};
};

} // namespace

struct X11Keyboard::Connection {
    Display *display = nullptr;
    // Modifier keys pressed to complete a chord, let go again after its key-up.
    std::vector<KeyCode> pressedForChord;

    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

X11Keyboard::X11Keyboard(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11Keyboard::~X11Keyboard() = default;

X11Keyboard::Connection *X11Keyboard::connection()
{
    if (m_connection)
        return m_connection.get();
    Display *display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display)
        return nullptr;
    auto opened = std::make_unique<Connection>();
    opened->display = display;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return nullptr; // closes the display; a server without XTEST will not grow one
    m_connection = std::move(opened);
    return m_connection.get();
}

bool X11Keyboard::isAvailable()
{
    return connection() != nullptr;
}

EventFlags X11Keyboard::currentModifierFlags()
{
    Connection *c = connection();
    if (!c)
        return 0;
    const KeyMap keys(c->display);
    EventFlags flags = 0;
    for (const ModifierKeys &modifier : modifierKeys(c->display)) {
        if (std::ranges::any_of(modifier.keycodes, [&](KeyCode k) { return keys.isDown(k); }))
            flags |= modifier.flag;
    }
    return flags;
}

bool X11Keyboard::openEventSource()
{
    return isAvailable();
}

bool X11Keyboard::canCreateKeyEvents(quint32 key)
{
    Connection *c = connection();
    const std::optional<KeySym> keysym = keysymForVirtualKey(key);
    return c && keysym && XKeysymToKeycode(c->display, *keysym) != 0;
}

void X11Keyboard::postKeyEvent(quint32 key, EventFlags flags, bool keyDown)
{
    Connection *c = connection();
    const std::optional<KeySym> keysym = keysymForVirtualKey(key);
    if (!c || !keysym)
        return;
    const KeyCode keycode = XKeysymToKeycode(c->display, *keysym);
    if (keycode == 0)
        return;
    if (keyDown) {
        const KeyMap keys(c->display);
        for (const ModifierKeys &modifier : modifierKeys(c->display)) {
            const bool wanted = (flags & modifier.flag) != 0;
            bool held = false;
            for (const KeyCode k : modifier.keycodes) {
                if (!keys.isDown(k))
                    continue;
                held = true;
                if (!wanted)
                    XTestFakeKeyEvent(c->display, k, False, CurrentTime);
            }
            if (wanted && !held) {
                XTestFakeKeyEvent(c->display, modifier.keycodes.front(), True, CurrentTime);
                c->pressedForChord.push_back(modifier.keycodes.front());
            }
        }
        XTestFakeKeyEvent(c->display, keycode, True, CurrentTime);
    } else {
        XTestFakeKeyEvent(c->display, keycode, False, CurrentTime);
        for (auto k = c->pressedForChord.rbegin(); k != c->pressedForChord.rend(); ++k)
            XTestFakeKeyEvent(c->display, *k, False, CurrentTime);
        c->pressedForChord.clear();
    }
    XSync(c->display, False);
}

bool X11Keyboard::releaseModifiers(EventFlags modifiers)
{
    Connection *c = connection();
    if (!c)
        return false;
    const KeyMap keys(c->display);
    for (const ModifierKeys &modifier : modifierKeys(c->display)) {
        if ((modifiers & modifier.flag) == 0)
            continue;
        for (const KeyCode k : modifier.keycodes) {
            if (keys.isDown(k))
                XTestFakeKeyEvent(c->display, k, False, CurrentTime);
        }
    }
    XSync(c->display, False);
    return (currentModifierFlags() & modifiers) == 0;
}

} // namespace pellora
