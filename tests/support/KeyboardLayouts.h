#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace pellora::test {

// The X server's keyboard switched to another layout ("fr", "de", "ru") for the time of a
// test, and back to the layout it had before when the test ends, however it ends.
class KeyboardLayoutSwitch {
public:
    explicit KeyboardLayoutSwitch(const QString &layout);
    ~KeyboardLayoutSwitch();
    KeyboardLayoutSwitch(const KeyboardLayoutSwitch &) = delete;
    KeyboardLayoutSwitch &operator=(const KeyboardLayoutSwitch &) = delete;

    // Whether the layout is in use now.
    bool isSwitched() const { return m_switched; }

private:
    QStringList m_previous;
    bool m_switched = false;
};

// The X keycode of the key with the XKB key name ("AE01"); none when there is no such key.
std::optional<unsigned int> keycodeAt(const QString &name);

// Presses the keys named by their XKB key names in order and lets go of them in reverse, as a
// user's fingers would: "LALT AE01" is Alt and the key in 1's place, whatever the layout types
// with it. Fails when a name is not on the keyboard.
::testing::AssertionResult pressKeysAt(const QString &names);

} // namespace pellora::test
