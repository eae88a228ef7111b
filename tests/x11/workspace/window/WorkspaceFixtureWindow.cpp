// A plain X11 top-level window of its own process, named like a real application:
//   workspace_fixture_window <instance> <class> [<GTK application id>]
// It sets WM_CLASS, _NET_WM_PID and, when given, _GTK_APPLICATION_ID, maps itself, writes
// "ready <window id>" to standard output once mapped, and exits when standard input closes.
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <instance> <class> [<application id>]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 300, 200,
                                              0, 0, WhitePixel(display, 0));
    XClassHint classHint{argv[1], argv[2]};
    XSetClassHint(display, window, &classHint);
    XStoreName(display, window, argv[2]);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, window, &hints);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    if (argc > 3) {
        XChangeProperty(display, window, XInternAtom(display, "_GTK_APPLICATION_ID", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(argv[3]),
                        int(std::strlen(argv[3])));
    }
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);

    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                std::printf("ready %lu\n", window);
                std::fflush(stdout);
            }
        }
        if (poll(watched, 2, -1) < 0)
            break;
        if (watched[1].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
