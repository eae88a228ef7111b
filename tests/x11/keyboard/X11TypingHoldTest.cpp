// The typing hold's own rules on a real X server: which state each step leaves it in, and that
// every way out, from every state, leaves nothing grabbed and nothing watched.
#include "platform/keyboard/X11TypingHold.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pellora {
namespace {

using State = X11TypingHold::State;
using Outcome = TypingHold::Outcome;

// Posts what the hold lets through, and notes it.
struct NotingPoster final : X11TypingHold::Poster {
    void send(unsigned char keycode, bool down) override
    {
        sent.emplace_back(keycode, down);
        XTestFakeKeyEvent(display, keycode, down, CurrentTime);
    }
    void lookAtHeldKeysAgain() override { ++looks; }

    Display *display = nullptr;
    std::vector<std::pair<unsigned char, bool>> sent;
    int looks = 0;
};

class X11TypingHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        other = XOpenDisplay(nullptr);
        ASSERT_TRUE(display && other);
        // A window of the test's own has the focus: the hold refuses to hold for no window.
        window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 80, 40, 0, 0, 0);
        XMapWindow(other, window);
        ASSERT_TRUE(test::processEventsUntil([this] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(other, window, &attributes);
            return attributes.map_state == IsViewable;
        }));
        XSetInputFocus(other, window, RevertToPointerRoot, CurrentTime);
        XSync(other, False);
        poster.display = display;
        hold.emplace(display, poster);
    }

    void TearDown() override
    {
        hold.reset();
        XCloseDisplay(display);
        XDestroyWindow(other, window);
        XCloseDisplay(other);
    }

    unsigned char keycodeOf(KeySym keysym) const { return XKeysymToKeycode(other, keysym); }

    // Another program types a key through XTEST; while the keyboards are held it waits.
    void anotherProgramTypes(KeySym keysym)
    {
        for (const bool down : {true, false})
            XTestFakeKeyEvent(other, keycodeOf(keysym), down, CurrentTime);
        XSync(other, False);
    }

    // The core pointer, and the master keyboard that goes with it.
    int corePointer() const
    {
        int pointer = 0;
        XIGetClientPointer(other, None, &pointer);
        return pointer;
    }
    int coreKeyboard() const
    {
        int count = 0;
        XIDeviceInfo *pointer = XIQueryDevice(other, corePointer(), &count);
        const int keyboard = pointer ? pointer->attachment : 0;
        if (pointer)
            XIFreeDeviceInfo(pointer);
        return keyboard;
    }

    // Another program grabs the device; `pairedMode` is what becomes of the device paired with
    // it (a synchronous mode freezes it).
    bool anotherProgramGrabs(int device, int pairedMode = XIGrabModeAsync)
    {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask{device, sizeof bits, bits};
        const Status status = XIGrabDevice(other, device, DefaultRootWindow(other), CurrentTime,
                                           None, XIGrabModeAsync, pairedMode, False, &mask);
        XSync(other, False);
        return status == GrabSuccess;
    }

    // Nothing of the hold is left: another connection may grab every master keyboard (and is
    // answered at all: the server is not grabbed), and the hold's connection selects no raw
    // key events.
    void expectNothingLeft()
    {
        EXPECT_EQ(hold->state(), State::idle);
        EXPECT_FALSE(hold->isHolding());
        int count = 0;
        XIDeviceInfo *list = XIQueryDevice(other, XIAllMasterDevices, &count);
        for (int i = 0; list && i < count; ++i) {
            if (list[i].use != XIMasterKeyboard)
                continue;
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_KeyPress);
            XIEventMask mask{list[i].deviceid, sizeof bits, bits};
            EXPECT_EQ(XIGrabDevice(other, list[i].deviceid, DefaultRootWindow(other), CurrentTime,
                                   None, XIGrabModeAsync, XIGrabModeAsync, False, &mask),
                      GrabSuccess)
                << list[i].name << " is still grabbed";
            XIUngrabDevice(other, list[i].deviceid, CurrentTime);
        }
        if (list)
            XIFreeDeviceInfo(list);
        int masks = 0;
        XIEventMask *selected = XIGetSelectedEvents(display, DefaultRootWindow(display), &masks);
        for (int i = 0; selected && i < masks; ++i) {
            for (int bit : {XI_RawKeyPress, XI_RawKeyRelease})
                EXPECT_FALSE(selected[i].mask_len > bit / 8 && XIMaskIsSet(selected[i].mask, bit))
                    << "raw key events are still selected";
        }
        if (selected)
            XFree(selected);
        XSync(other, False);
    }

    Display *display = nullptr;
    Display *other = nullptr;
    Window window = 0;
    NotingPoster poster;
    std::optional<X11TypingHold> hold;
};

TEST_F(X11TypingHoldTest, EachStepMovesOnlyFromTheStateItLeaves)
{
    // Out of order: nothing happens.
    hold->beginPostedKeys();
    EXPECT_EQ(hold->letPostedKeysThrough(), Outcome::unavailable);
    EXPECT_EQ(hold->hold(), Outcome::refused) << "nothing is held without a watch";
    EXPECT_EQ(hold->state(), State::idle);

    hold->watchTyping();
    hold->watchTyping();
    EXPECT_EQ(hold->state(), State::watching);
    ASSERT_EQ(hold->hold(), Outcome::held);
    EXPECT_EQ(hold->state(), State::keyboardsHeld);
    EXPECT_TRUE(hold->isHolding());
    EXPECT_EQ(poster.looks, 1) << "the keys held are read again once held";
    EXPECT_EQ(hold->hold(), Outcome::refused) << "a hold is not taken twice";
    EXPECT_EQ(hold->letPostedKeysThrough(), Outcome::held);
    EXPECT_EQ(hold->state(), State::keyboardsHeld);

    hold->beginPostedKeys();
    EXPECT_EQ(hold->state(), State::serverAndKeyboardsHeld);
    EXPECT_TRUE(hold->gathersPostedKeys());
    const unsigned char a = keycodeOf(XK_a);
    hold->gather(a, true);
    hold->gather(a, false);
    EXPECT_TRUE(poster.sent.empty()) << "gathered keys wait for the run";
    ASSERT_EQ(hold->letPostedKeysThrough(), Outcome::held);
    EXPECT_EQ(hold->state(), State::keyboardsHeld);
    EXPECT_FALSE(hold->gathersPostedKeys());
    ASSERT_GE(poster.sent.size(), 2u);
    EXPECT_EQ(poster.sent[0], std::pair(a, true));
    EXPECT_EQ(poster.sent[1], std::pair(a, false));
    // A run ends with a key that types nothing, pressed and let go.
    for (std::size_t i = 2; i < poster.sent.size(); ++i)
        EXPECT_EQ(XkbKeycodeToKeysym(display, poster.sent[i].first, 0, 0), NoSymbol);

    hold->releaseEverything();
    expectNothingLeft();
    const std::size_t sent = poster.sent.size();
    hold->gather(a, true);
    hold->releaseEverything();
    EXPECT_EQ(poster.sent.size(), sent) << "nothing is gathered out of a run";
}

TEST_F(X11TypingHoldTest, EveryWayOutLetsEverythingGoAndTypesTheKeysSetAside)
{
    const unsigned char a = keycodeOf(XK_a);
    const unsigned char e = keycodeOf(XK_e);
    struct Row {
        const char *name;
        std::function<void(X11TypingHold &)> bringTo;
        State state;
        // Keys the way out types (besides keys without symbols): the user's set aside.
        std::vector<std::pair<unsigned char, bool>> typed;
    };
    const auto held = [](X11TypingHold &h) {
        h.watchTyping();
        ASSERT_EQ(h.hold(), Outcome::held);
    };
    const Row rows[] = {
        {"watching", [](X11TypingHold &h) { h.watchTyping(); }, State::watching, {}},
        {"keyboards held", held, State::keyboardsHeld, {}},
        {"server and keyboards held, posted keys not let through",
         [&](X11TypingHold &h) {
             held(h);
             h.beginPostedKeys();
             h.gather(a, true);
             h.gather(a, false);
         },
         State::serverAndKeyboardsHeld,
         {}},
        {"keys set aside",
         [&](X11TypingHold &h) {
             held(h);
             anotherProgramTypes(XK_e);
             h.beginPostedKeys();
             h.gather(a, true);
             h.gather(a, false);
             ASSERT_EQ(h.letPostedKeysThrough(), Outcome::held);
         },
         State::keysSetAside,
         {{e, true}, {e, false}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        hold.emplace(display, poster);
        poster.sent.clear();
        row.bringTo(*hold);
        ASSERT_EQ(hold->state(), row.state);
        const std::size_t before = poster.sent.size();
        hold->releaseEverything();
        std::vector typed(poster.sent.begin() + std::ptrdiff_t(before), poster.sent.end());
        std::erase_if(typed, [&](const auto &key) {
            return XkbKeycodeToKeysym(display, key.first, 0, 0) == NoSymbol;
        });
        EXPECT_EQ(typed, row.typed);
        expectNothingLeft();
    }

    // A hold refused because another program holds a keyboard goes the same way out.
    hold.emplace(display, poster);
    const int keyboard = coreKeyboard();
    ASSERT_TRUE(anotherProgramGrabs(keyboard));
    hold->watchTyping();
    EXPECT_EQ(hold->hold(), Outcome::refused);
    XIUngrabDevice(other, keyboard, CurrentTime);
    expectNothingLeft();
}

// Another program's grab of the pointer may freeze the keyboard paired with it in the middle of
// a run (a window manager's synchronous grab of a click does): the posted keys then wait where
// the hold cannot see them, and its own steps take the keyboard for lost. The release lets go
// of it all the same.
TEST_F(X11TypingHoldTest, AKeyboardFrozenByAnotherProgramDuringARunIsLetGoAtTheRelease)
{
    hold->watchTyping();
    ASSERT_EQ(hold->hold(), Outcome::held);
    const int pointer = corePointer();
    ASSERT_TRUE(anotherProgramGrabs(pointer, XIGrabModeSync));

    hold->beginPostedKeys();
    hold->gather(keycodeOf(XK_a), true);
    hold->gather(keycodeOf(XK_a), false);
    hold->letPostedKeysThrough();
    XIUngrabDevice(other, pointer, CurrentTime);
    XSync(other, False);
    hold->releaseEverything();
    expectNothingLeft();
}

// A master keyboard that goes while it is held (a second seat's, removed) is let go without a
// request the server refuses: such an error would end the program.
TEST_F(X11TypingHoldTest, AMasterKeyboardGoneDuringAHoldEndsNothing)
{
    char name[] = "Going";
    XIAddMasterInfo add{XIAddMaster, name, True, True};
    XIChangeHierarchy(other, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&add), 1);
    XSync(other, False);
    int going = 0, count = 0;
    XIDeviceInfo *list = XIQueryDevice(other, XIAllMasterDevices, &count);
    for (int i = 0; list && i < count; ++i) {
        if (list[i].use == XIMasterKeyboard && std::string_view(list[i].name) == "Going keyboard")
            going = list[i].deviceid;
    }
    if (list)
        XIFreeDeviceInfo(list);
    ASSERT_NE(going, 0);

    hold->watchTyping();
    ASSERT_EQ(hold->hold(), Outcome::held);
    XIRemoveMasterInfo remove{XIRemoveMaster, going, XIFloating, 0, 0};
    XIChangeHierarchy(other, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&remove), 1);
    XSync(other, False);
    XIDeviceInfo *gone = XIQueryDevice(other, going, &count);
    EXPECT_EQ(gone, nullptr) << "the master keyboard is still there";
    if (gone)
        XIFreeDeviceInfo(gone);

    hold->beginPostedKeys();
    hold->gather(keycodeOf(XK_a), true);
    hold->gather(keycodeOf(XK_a), false);
    EXPECT_EQ(hold->letPostedKeysThrough(), Outcome::held);
    hold->releaseEverything();
    expectNothingLeft();
}

// A key of the machine's own keyboard comes whenever it is typed, even while the hold grabs the
// server (another program's XTEST keys wait for the grab's end): one typed just as the release
// lets the core keyboard go reaches the window once, after the keys let through, and the
// keyboard is free after. The keys of a machine's keyboard are typed through a nested Xephyr's
// (scripts/xephyr-keyboard-session.sh types xdotool's keys into its window).
TEST_F(X11TypingHoldTest, AKeyOfTheMachinesTypedAsTheKeyboardIsLetGoReachesTheWindowOnce)
{
    const char *nested = std::getenv("PELLORA_INSIDE_OUTER_SERVER");
    if (!nested || std::string_view(nested) != "1")
        GTEST_SKIP() << "no keyboard of the machine's: run in scripts/xephyr-keyboard-session.sh";
    XSelectInput(other, window, KeyPressMask | KeyReleaseMask);
    // The raw events of the devices tell when the server has taken the key in, grab or not.
    Display *watcher = XOpenDisplay(nullptr);
    ASSERT_TRUE(watcher);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllDevices, sizeof bits, bits};
    XISelectEvents(watcher, DefaultRootWindow(watcher), &mask, 1);
    XSync(watcher, False);
    XSync(other, False);

    // The space that ends a keyword reaches the window; it is let go during the hold, and the
    // release taken off the queue is typed as nothing at the release.
    const unsigned char space = keycodeOf(XK_space);
    const unsigned char a = keycodeOf(XK_a);
    const unsigned char x = keycodeOf(XK_x);
    XTestFakeKeyEvent(other, space, True, CurrentTime);
    XSync(other, False);
    hold->watchTyping();
    ASSERT_EQ(hold->hold(), Outcome::held);
    XTestFakeKeyEvent(other, space, False, CurrentTime);
    XSync(other, False);
    hold->beginPostedKeys();
    hold->gather(a, true);
    hold->gather(a, false);
    ASSERT_EQ(hold->letPostedKeysThrough(), Outcome::held);

    bool typed = false;
    hold->beforeLettingGo([&] {
        if (std::system("xdotool key x") != 0)
            return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!typed && std::chrono::steady_clock::now() < end) {
            pollfd readable{ConnectionNumber(watcher), POLLIN, 0};
            if (!XPending(watcher) && poll(&readable, 1, 100) <= 0)
                continue;
            XEvent event;
            XNextEvent(watcher, &event);
            if (XGetEventData(watcher, &event.xcookie)) {
                const auto *raw = static_cast<const XIRawEvent *>(event.xcookie.data);
                // No request: the hold has the server grabbed.
                typed = raw->deviceid == raw->sourceid && raw->detail == x;
                XFreeEventData(watcher, &event.xcookie);
            }
        }
    });
    hold->releaseEverything();
    XCloseDisplay(watcher);
    ASSERT_TRUE(typed) << "the server did not take the key in";
    expectNothingLeft();

    std::vector<std::pair<KeySym, bool>> seen;
    XSync(other, False);
    while (XPending(other)) {
        XEvent event;
        XNextEvent(other, &event);
        if (event.type == KeyPress || event.type == KeyRelease)
            seen.emplace_back(XkbKeycodeToKeysym(other, KeyCode(event.xkey.keycode), 0, 0),
                              event.type == KeyPress);
    }
    const std::vector<std::pair<KeySym, bool>> expected{
        {XK_space, true}, {XK_a, true}, {XK_a, false}, {XK_x, true}, {XK_x, false}};
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace pellora
