#include "platform/keyboard/X11ServerErrors.h"

#include <algorithm>
#include <mutex>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>

namespace pellora {

namespace {

struct TrappedDisplay {
    Display *display;
    int firstError;
};

struct Handling {
    std::mutex mutex;
    XErrorHandler previous = nullptr;
    std::vector<TrappedDisplay> traps;
};

Handling &handling()
{
    static Handling instance;
    return instance;
}

int handleError(Display *display, XErrorEvent *error)
{
    XErrorHandler forward = nullptr;
    {
        Handling &h = handling();
        std::lock_guard lock(h.mutex);
        const auto trap = std::ranges::find(h.traps, display, &TrappedDisplay::display);
        if (trap != h.traps.end()) {
            if (trap->firstError == 0)
                trap->firstError = error->error_code;
            return 0;
        }
        forward = h.previous;
    }
    return forward ? forward(display, error) : 0;
}

void installOnce()
{
    static const bool installed = [] {
        const XErrorHandler before = XSetErrorHandler(&handleError);
        std::lock_guard lock(handling().mutex);
        handling().previous = before;
        return true;
    }();
    (void)installed;
}

} // namespace

X11ServerErrorTrap::X11ServerErrorTrap(Display *display)
    : m_display(display)
{
    installOnce();
    XSync(m_display, False); // errors of earlier requests are not this trap's
    std::lock_guard lock(handling().mutex);
    handling().traps.push_back({m_display, 0});
}

X11ServerErrorTrap::~X11ServerErrorTrap()
{
    XSync(m_display, False);
    std::lock_guard lock(handling().mutex);
    std::erase_if(handling().traps,
                  [&](const TrappedDisplay &trap) { return trap.display == m_display; });
}

int X11ServerErrorTrap::sync()
{
    XSync(m_display, False);
    std::lock_guard lock(handling().mutex);
    const auto trap = std::ranges::find(handling().traps, m_display, &TrappedDisplay::display);
    return trap == handling().traps.end() ? 0 : trap->firstError;
}

} // namespace pellora
