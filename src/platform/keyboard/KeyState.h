#pragma once

#include <QtGlobal>

namespace pellora {

// How the desktop repeats a held key: the wait before the first repeat and the time between
// repeats, in seconds.
struct KeyRepeatTiming {
    double delay = 0.5;
    double interval = 1.0 / 30.0;
    bool operator==(const KeyRepeatTiming &) const = default;
};

// Which keys are held right now, and how the desktop repeats held keys. Asked afresh each time.
// (A key state read now misses taps of a few milliseconds between two reads; the key monitor
// reports those.)
class KeyState {
public:
    virtual ~KeyState() = default;
    // Whether the key of the virtual key code is down; modifier keys are told apart by side.
    virtual bool isKeyDown(quint32 keyCode) = 0;
    virtual KeyRepeatTiming keyRepeatTiming() = 0;
};

} // namespace pellora
