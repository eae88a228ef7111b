// Usage: pellora_x11_clipboard_owner <mode> [arguments]
//   silent                      owns CLIPBOARD and never answers a request
//   incr <announced> <total>    serves UTF8_STRING incrementally: announces <announced> bytes,
//                               then sends <total> bytes in 64 KiB chunks
//   bad-targets <text>          lists invalid atoms among its targets, serves <text>
//   password <text>             serves <text> with x-kde-passwordManagerHint "secret"
// Prints "owning" once it owns the selection and "served <target>" for every content target
// it hands over (TARGETS and the hint are not content). Runs until killed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    long sent;
};

constexpr long chunkSize = 64 * 1024;

void report(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom hint = XInternAtom(display, "x-kde-passwordManagerHint", False);

    long announced = 0;
    long total = 0;
    std::string text;
    if (mode == "incr" && argc == 4) {
        announced = std::atol(argv[2]);
        total = std::atol(argv[3]);
    } else if ((mode == "bad-targets" || mode == "password") && argc == 3) {
        text = argv[2];
    } else if (mode != "silent") {
        return 2;
    }

    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window)
        return 1;
    report("owning");

    std::map<Window, Transfer> transfers;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            auto found = transfers.find(event.xproperty.window);
            if (found == transfers.end() || found->second.property != event.xproperty.atom)
                continue;
            Transfer &transfer = found->second;
            const long size = std::min(chunkSize, total - transfer.sent);
            std::vector<unsigned char> chunk(size_t(std::max(0L, size)), 'x');
            XChangeProperty(display, transfer.requestor, transfer.property, transfer.type, 8,
                            PropModeReplace, chunk.data(), int(chunk.size()));
            transfer.sent += size;
            if (size <= 0)
                transfers.erase(found);
            XFlush(display);
            continue;
        }
        if (event.type != SelectionRequest || mode == "silent")
            continue;
        const XSelectionRequestEvent &request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property ? request.property : request.target;
        if (request.target == targets) {
            std::vector<Atom> list{targets, utf8};
            if (mode == "bad-targets") {
                list.insert(list.begin() + 1, Atom(0x7ffffff0));
                list.push_back(Atom(0x7fffffff));
            }
            if (mode == "password")
                list.push_back(hint);
            XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char *>(list.data()),
                            int(list.size()));
        } else if (request.target == utf8 && mode == "incr") {
            XSelectInput(display, request.requestor, PropertyChangeMask);
            long size = announced;
            XChangeProperty(display, request.requestor, reply.property, incr, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&size), 1);
            transfers[request.requestor] = Transfer{request.requestor, reply.property, utf8, 0};
            report("served UTF8_STRING");
        } else if (request.target == utf8) {
            XChangeProperty(display, request.requestor, reply.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
            report("served UTF8_STRING");
        } else if (request.target == hint && mode == "password") {
            const char secret[] = "secret";
            XChangeProperty(display, request.requestor, reply.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(secret),
                            int(std::strlen(secret)));
        } else {
            reply.property = 0;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
        XFlush(display);
    }
}
