#include "platform/keyboard/VirtualKeyMapping.h"

#include <span>

// The keysym constants come after every C++ header, like every X11 header.
#include <X11/keysym.h>

namespace pellora {

namespace {

struct KeyRow {
    quint32 keyCode;
    KeySymValue keysym;
    // The XKB name of the key in the code's place on a US keyboard.
    const char *place = nullptr;
};

// Virtual key codes of the ANSI layout, the encoding stored shortcuts keep, the keysym each
// one stands for on X11 and the place of its key. Modifier keys follow the carrying of modifiers:
// Command is Ctrl, Control is Super and Option is Alt.
constexpr KeyRow keyRows[] = {
    {0, XK_a, "AC01"},
    {1, XK_s, "AC02"},
    {2, XK_d, "AC03"},
    {3, XK_f, "AC04"},
    {4, XK_h, "AC06"},
    {5, XK_g, "AC05"},
    {6, XK_z, "AB01"},
    {7, XK_x, "AB02"},
    {8, XK_c, "AB03"},
    {9, XK_v, "AB04"},
    {11, XK_b, "AB05"},
    {12, XK_q, "AD01"},
    {13, XK_w, "AD02"},
    {14, XK_e, "AD03"},
    {15, XK_r, "AD04"},
    {16, XK_y, "AD06"},
    {17, XK_t, "AD05"},
    {18, XK_1, "AE01"},
    {19, XK_2, "AE02"},
    {20, XK_3, "AE03"},
    {21, XK_4, "AE04"},
    {22, XK_6, "AE06"},
    {23, XK_5, "AE05"},
    {24, XK_equal, "AE12"},
    {25, XK_9, "AE09"},
    {26, XK_7, "AE07"},
    {27, XK_minus, "AE11"},
    {28, XK_8, "AE08"},
    {29, XK_0, "AE10"},
    {30, XK_bracketright, "AD12"},
    {31, XK_o, "AD09"},
    {32, XK_u, "AD07"},
    {33, XK_bracketleft, "AD11"},
    {34, XK_i, "AD08"},
    {35, XK_p, "AD10"},
    {36, XK_Return, "RTRN"},
    {37, XK_l, "AC09"},
    {38, XK_j, "AC07"},
    {39, XK_apostrophe, "AC11"},
    {40, XK_k, "AC08"},
    {41, XK_semicolon, "AC10"},
    {42, XK_backslash, "BKSL"},
    {43, XK_comma, "AB08"},
    {44, XK_slash, "AB10"},
    {45, XK_n, "AB06"},
    {46, XK_m, "AB07"},
    {47, XK_period, "AB09"},
    {48, XK_Tab, "TAB"},
    {49, XK_space, "SPCE"},
    {50, XK_grave, "TLDE"},
    {51, XK_BackSpace, "BKSP"},
    {53, XK_Escape, "ESC"},
    {54, XK_Control_R, "RCTL"},
    {55, XK_Control_L, "LCTL"},
    {56, XK_Shift_L, "LFSH"},
    {57, XK_Caps_Lock, "CAPS"},
    {58, XK_Alt_L, "LALT"},
    {59, XK_Super_L, "LWIN"},
    {60, XK_Shift_R, "RTSH"},
    {61, XK_Alt_R, "RALT"},
    {62, XK_Super_R, "RWIN"},
    {64, XK_F17, "FK17"},
    {65, XK_KP_Decimal, "KPDL"},
    {67, XK_KP_Multiply, "KPMU"},
    {69, XK_KP_Add, "KPAD"},
    {75, XK_KP_Divide, "KPDV"},
    {76, XK_KP_Enter, "KPEN"},
    {78, XK_KP_Subtract, "KPSU"},
    {79, XK_F18, "FK18"},
    {80, XK_F19, "FK19"},
    {81, XK_KP_Equal, "KPEQ"},
    {82, XK_KP_0, "KP0"},
    {83, XK_KP_1, "KP1"},
    {84, XK_KP_2, "KP2"},
    {85, XK_KP_3, "KP3"},
    {86, XK_KP_4, "KP4"},
    {87, XK_KP_5, "KP5"},
    {88, XK_KP_6, "KP6"},
    {89, XK_KP_7, "KP7"},
    {90, XK_F20, "FK20"},
    {91, XK_KP_8, "KP8"},
    {92, XK_KP_9, "KP9"},
    {96, XK_F5, "FK05"},
    {97, XK_F6, "FK06"},
    {98, XK_F7, "FK07"},
    {99, XK_F3, "FK03"},
    {100, XK_F8, "FK08"},
    {101, XK_F9, "FK09"},
    {103, XK_F11, "FK11"},
    {105, XK_F13, "FK13"},
    {106, XK_F16, "FK16"},
    {107, XK_F14, "FK14"},
    {109, XK_F10, "FK10"},
    {111, XK_F12, "FK12"},
    {113, XK_F15, "FK15"},
    {114, XK_Insert, "INS"},
    {115, XK_Home, "HOME"},
    {116, XK_Prior, "PGUP"},
    {117, XK_Delete, "DELE"},
    {118, XK_F4, "FK04"},
    {119, XK_End, "END"},
    {120, XK_F2, "FK02"},
    {121, XK_Next, "PGDN"},
    {122, XK_F1, "FK01"},
    {123, XK_Left, "LEFT"},
    {124, XK_Right, "RGHT"},
    {125, XK_Down, "DOWN"},
    {126, XK_Up, "UP"},
};

// Keysyms that a key's first level reports besides the one above: the keypad with NumLock
// off, and the left-tab of Shift+Tab.
constexpr KeyRow alternateKeysyms[] = {
    {65, XK_KP_Delete}, {82, XK_KP_Insert}, {83, XK_KP_End},           {84, XK_KP_Down},
    {85, XK_KP_Next},   {86, XK_KP_Left},   {87, XK_KP_Begin},         {88, XK_KP_Right},
    {89, XK_KP_Home},   {91, XK_KP_Up},     {92, XK_KP_Prior},         {48, XK_ISO_Left_Tab},
    {58, XK_Meta_L},    {61, XK_Meta_R},    {61, XK_ISO_Level3_Shift},
};

struct ModifierKey {
    quint32 keyCode;
    const char *xkbName;
    EventFlags flag;
};

constexpr ModifierKey modifierKeys[] = {
    {54, "RCTL", EventFlag::command}, {55, "LCTL", EventFlag::command},
    {56, "LFSH", EventFlag::shift},   {57, "CAPS", 0},
    {58, "LALT", EventFlag::option},  {59, "LWIN", EventFlag::control},
    {60, "RTSH", EventFlag::shift},   {61, "RALT", EventFlag::option},
    {62, "RWIN", EventFlag::control},
};

const ModifierKey *modifierKey(quint32 keyCode)
{
    for (const ModifierKey &entry : modifierKeys) {
        if (entry.keyCode == keyCode)
            return &entry;
    }
    return nullptr;
}

std::optional<quint32> keyCodeIn(std::span<const KeyRow> rows, KeySymValue keysym)
{
    for (const KeyRow &row : rows) {
        if (row.keysym == keysym)
            return row.keyCode;
    }
    return std::nullopt;
}

} // namespace

std::optional<KeySymValue> keysymForVirtualKeyCode(quint32 keyCode)
{
    for (const KeyRow &row : keyRows) {
        if (row.keyCode == keyCode)
            return row.keysym;
    }
    return std::nullopt;
}

std::optional<quint32> virtualKeyCodeForKeysym(KeySymValue keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    if (const std::optional<quint32> code = keyCodeIn(keyRows, keysym))
        return code;
    return keyCodeIn(alternateKeysyms, keysym);
}

std::optional<const char *> xkbPlaceOfVirtualKeyCode(quint32 keyCode)
{
    for (const KeyRow &row : keyRows) {
        if (row.keyCode == keyCode)
            return row.place;
    }
    return std::nullopt;
}

std::optional<const char *> xkbKeyNameForVirtualKeyCode(quint32 keyCode)
{
    if (const ModifierKey *entry = modifierKey(keyCode))
        return entry->xkbName;
    return std::nullopt;
}

EventFlags eventFlagForModifierKey(quint32 keyCode)
{
    const ModifierKey *entry = modifierKey(keyCode);
    return entry ? entry->flag : 0;
}

} // namespace pellora
