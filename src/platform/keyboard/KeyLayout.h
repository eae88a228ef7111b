#pragma once

#include <QtGlobal>
#include <optional>

namespace pellora {

// Which key of the stored encoding a key of the keyboard stands for under the layout in use
// now, whatever that layout types with it: the key that types 1 on a US keyboard types & on a
// French one and is still the picker's 1. Asked afresh each time.
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The virtual key code of the key with the X keycode that a window's key event carries;
    // none for a key that no virtual key code stands for, or when the layout cannot be read.
    virtual std::optional<quint32> virtualKeyCodeOfKey(quint32 keycode) = 0;
};

} // namespace pellora
