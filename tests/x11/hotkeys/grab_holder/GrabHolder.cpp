// Holds a grab as another application would, until it is killed: a passive grab of one key
// combination on the root window, or with "keyboard" an active grab of the whole keyboard.
// Usage: pellora_x11_grab_holder [--until-granted] <keysym name> <X modifier mask> | keyboard
// Prints "grabbed" once the server has accepted the grab, or "refused" and exits 1. With
// --until-granted a refused grab is asked for again at once, over and over, until the server
// grants it: it takes the combination the moment its holder lets go of it, even briefly.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {
bool refused = false;
int recordError(Display *, XErrorEvent *)
{
    refused = true;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    const bool untilGranted = argc == 4 && std::strcmp(argv[1], "--until-granted") == 0;
    if (untilGranted) {
        --argc;
        ++argv;
    }
    const bool wholeKeyboard = argc == 2 && std::strcmp(argv[1], "keyboard") == 0;
    if (argc != 3 && !wholeKeyboard)
        return 2;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    XSetErrorHandler(&recordError);
    if (wholeKeyboard) {
        refused = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                GrabModeAsync, CurrentTime) != GrabSuccess;
    } else {
        const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
        const unsigned int mask = static_cast<unsigned int>(std::strtoul(argv[2], nullptr, 0));
        do {
            refused = false;
            XGrabKey(display, keycode, mask, DefaultRootWindow(display), False, GrabModeAsync,
                     GrabModeAsync);
            XSync(display, False);
        } while (untilGranted && refused);
    }
    XSync(display, False);
    std::puts(refused ? "refused" : "grabbed");
    std::fflush(stdout);
    if (refused)
        return 1;
    for (;;)
        pause();
}
