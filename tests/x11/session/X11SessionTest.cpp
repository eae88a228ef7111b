// The X11 tests rely on a session that has a window manager speaking EWMH and a tray host;
// these checks fail first, and clearly, when the test session is not what they need.
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

TEST(X11SessionTest, RunsOnAnXServer)
{
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
}

TEST(X11SessionTest, WindowManagerAnnouncesEwmhSupport)
{
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &remaining, &data);
    EXPECT_EQ(status, Success);
    EXPECT_EQ(count, 1u);
    if (data)
        XFree(data);
    XCloseDisplay(display);
}

TEST(X11SessionTest, HasASystemTrayHost)
{
    // trayer may need a moment to take the tray selection after the session starts.
    for (int attempt = 0; attempt < 50 && !QSystemTrayIcon::isSystemTrayAvailable(); ++attempt)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
}

} // namespace
