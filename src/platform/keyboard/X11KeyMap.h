#pragma once

#include <algorithm>
#include <array>

typedef struct _XDisplay Display;

namespace pellora {

// Which keys are down, one bit a keycode as the server's key map gives it.
class X11KeyMap {
public:
    X11KeyMap() = default; // nothing down
    // The keys down on the server now.
    explicit X11KeyMap(Display *display);
    // The keys that a key map in the server's form (a device's key state, say) has down.
    explicit X11KeyMap(const char (&bits)[32]) { std::copy_n(bits, m_keys.size(), m_keys.begin()); }
    bool isDown(unsigned char keycode) const { return m_keys[keycode / 8] & (1 << (keycode % 8)); }
    void set(unsigned char keycode, bool down)
    {
        const auto bit = static_cast<char>(1 << (keycode % 8));
        m_keys[keycode / 8] =
            static_cast<char>(down ? m_keys[keycode / 8] | bit : m_keys[keycode / 8] & ~bit);
    }

private:
    std::array<char, 32> m_keys{};
};

} // namespace pellora
