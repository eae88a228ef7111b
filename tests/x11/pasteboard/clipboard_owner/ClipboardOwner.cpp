// Usage: pellora_x11_clipboard_owner <mode> [arguments]
//   silent                      owns CLIPBOARD and never answers a request
//   incr <announced> <total>    serves UTF8_STRING incrementally: announces <announced> bytes,
//                               then sends <total> bytes in 64 KiB chunks
//   incr-exit <total>           as incr (announcing <total>), but exits after the first chunk
//   bad-targets <text>          lists invalid atoms among its targets, serves <text>
//   password <text>             serves <text> with x-kde-passwordManagerHint "secret"
//   serve <target>:=<value>...  serves each target with its value, in the order given; C
//                               escapes \r \n \0 \\ are read in values, and a target given
//                               as <target>! is listed but refused
//   slow <milliseconds> <text>  answers the UTF8_STRING request only after the delay
//   hold <text>                 answers the UTF8_STRING request only once a line arrives on
//                               standard input
//   late <text>                 leaves the first UTF8_STRING request unanswered; at the
//                               second, answers the first with "stale", then the second
//   many-slow <count> <milliseconds> <text>
//                               serves UTF8_STRING at once and <count> further targets
//                               (application/x-slow-1...) each after the delay
//   once <text>                 answers TARGETS and one UTF8_STRING request, then exits at
//                               once, as a script offering a text for one paste does
//   targets-only <text>         lists UTF8_STRING but exits as soon as it has answered TARGETS
// Prints "owning" once it owns the selection, "asked <target>" when a content request
// arrives, "served <target>" for every content target it hands over (TARGETS and the hint are
// not content) and "chunk" for every chunk of an incremental transfer. Runs until killed, but
// for the modes that exit on their own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    long sent;
};

struct Served {
    std::string target;
    std::string value;
    bool refused = false;
};

constexpr long chunkSize = 64 * 1024;

void report(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string unescaped(const std::string &text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const char next = text[++i];
        result += next == 'r' ? '\r' : next == 'n' ? '\n' : next == '0' ? '\0' : next;
    }
    return result;
}

class Owner {
public:
    Owner(Display *display, std::string mode)
        : m_display(display)
        , m_mode(std::move(mode))
    {
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        m_hint = atom("x-kde-passwordManagerHint");
    }

    Atom atom(const std::string &name) { return XInternAtom(m_display, name.c_str(), False); }

    std::vector<Served> served;
    long announced = 0;
    long total = 0;
    int delayMilliseconds = 0;
    int slowTargets = 0;

    bool own()
    {
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        return XGetSelectionOwner(m_display, m_clipboard) == m_window;
    }

    int run()
    {
        const int xfd = ConnectionNumber(m_display);
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                handle(event);
            }
            pollfd fds[2] = {{xfd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            poll(fds, m_mode == "hold" ? 2 : 1, -1);
            if (m_mode == "hold" && (fds[1].revents & (POLLIN | POLLHUP))) {
                char buffer[64];
                if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                    fds[1].fd = -1;
                while (!m_held.empty()) {
                    answerWithText(m_held.front(), m_utf8, served.at(0).value);
                    m_held.pop_front();
                }
            }
        }
    }

private:
    // Exits at once, once the server has taken every answer sent so far, as a program that
    // closes its display does: without that, the server now and then drops the last answer
    // along with the connection, and nobody could read the copy.
    [[noreturn]] void leave()
    {
        XSync(m_display, False);
        std::exit(0);
    }

    XSelectionEvent replyTo(const XSelectionRequestEvent &request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = m_display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property ? request.property : request.target;
        return reply;
    }

    void send(XSelectionEvent reply)
    {
        XSendEvent(m_display, reply.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
        XFlush(m_display);
    }

    void answerWithText(const XSelectionRequestEvent &request, Atom type, const std::string &value)
    {
        XSelectionEvent reply = replyTo(request);
        XChangeProperty(m_display, request.requestor, reply.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(value.data()), int(value.size()));
        send(reply);
        report("served " + std::string(XGetAtomName(m_display, request.target)));
    }

    void refuse(const XSelectionRequestEvent &request)
    {
        XSelectionEvent reply = replyTo(request);
        reply.property = 0;
        send(reply);
    }

    void startIncremental(const XSelectionRequestEvent &request, long size)
    {
        XSelectionEvent reply = replyTo(request);
        XSelectInput(m_display, request.requestor, PropertyChangeMask);
        XChangeProperty(m_display, request.requestor, reply.property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&size), 1);
        m_transfers[request.requestor] = Transfer{request.requestor, reply.property, m_utf8, 0};
        send(reply);
        report("served UTF8_STRING");
    }

    void continueIncremental(const XPropertyEvent &event)
    {
        auto found = m_transfers.find(event.window);
        if (found == m_transfers.end() || found->second.property != event.atom)
            return;
        Transfer &transfer = found->second;
        const long size = std::min(chunkSize, total - transfer.sent);
        std::vector<unsigned char> chunk(size_t(std::max(0L, size)), 'x');
        if (size > 0)
            report("chunk"); // before it is sent, so a reader has the line once it has the chunk
        XChangeProperty(m_display, transfer.requestor, transfer.property, transfer.type, 8,
                        PropModeReplace, chunk.data(), int(chunk.size()));
        transfer.sent += size;
        XFlush(m_display);
        if (m_mode == "incr-exit")
            std::exit(0);
        if (size <= 0)
            m_transfers.erase(found);
    }

    void answerTargets(const XSelectionRequestEvent &request)
    {
        std::vector<Atom> list{m_targets};
        if (m_mode == "serve") {
            for (const Served &entry : served)
                list.push_back(atom(entry.target));
        } else {
            list.push_back(m_utf8);
        }
        if (m_mode == "bad-targets") {
            list.insert(list.begin() + 1, Atom(0x7ffffff0));
            list.push_back(Atom(0x7fffffff));
        }
        if (m_mode == "password")
            list.push_back(m_hint);
        for (int i = 1; i <= slowTargets; ++i)
            list.push_back(atom("application/x-slow-" + std::to_string(i)));
        XSelectionEvent reply = replyTo(request);
        XChangeProperty(m_display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(list.data()), int(list.size()));
        send(reply);
        if (m_mode == "targets-only")
            leave();
    }

    void handle(const XEvent &event)
    {
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            continueIncremental(event.xproperty);
            return;
        }
        if (event.type != SelectionRequest || m_mode == "silent")
            return;
        const XSelectionRequestEvent &request = event.xselectionrequest;
        if (request.target == m_targets) {
            answerTargets(request);
            return;
        }
        const std::string target = XGetAtomName(m_display, request.target);
        if (request.target != m_hint)
            report("asked " + target);
        if (m_mode == "serve") {
            for (const Served &entry : served) {
                if (entry.target != target)
                    continue;
                if (entry.refused)
                    refuse(request);
                else
                    answerWithText(request, request.target, entry.value);
                return;
            }
            refuse(request);
            return;
        }
        if (request.target == m_hint && m_mode == "password") {
            XSelectionEvent reply = replyTo(request);
            const char secret[] = "secret";
            XChangeProperty(m_display, request.requestor, reply.property, m_utf8, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(secret),
                            int(std::strlen(secret)));
            send(reply);
            return;
        }
        if (target.rfind("application/x-slow-", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
            answerWithText(request, request.target, "slow");
            return;
        }
        if (request.target != m_utf8) {
            refuse(request);
            return;
        }
        if (m_mode == "incr" || m_mode == "incr-exit") {
            startIncremental(request, announced);
        } else if (m_mode == "slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
            answerWithText(request, m_utf8, served.at(0).value);
        } else if (m_mode == "hold") {
            m_held.push_back(request);
        } else if (m_mode == "late" && !m_firstLate) {
            m_firstLate = request;
        } else if (m_mode == "late") {
            answerWithText(*m_firstLate, m_utf8, "stale");
            answerWithText(request, m_utf8, served.at(0).value);
        } else {
            answerWithText(request, m_utf8, served.at(0).value);
            if (m_mode == "once")
                leave();
        }
    }

    Display *m_display;
    std::string m_mode;
    Window m_window;
    Atom m_clipboard;
    Atom m_targets;
    Atom m_utf8;
    Atom m_incr;
    Atom m_hint;
    std::map<Window, Transfer> m_transfers;
    std::deque<XSelectionRequestEvent> m_held;
    std::optional<XSelectionRequestEvent> m_firstLate;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Owner owner(display, mode);
    const auto text = [&](int index) { owner.served.push_back({"UTF8_STRING", argv[index]}); };
    if (mode == "incr" && argc == 4) {
        owner.announced = std::atol(argv[2]);
        owner.total = std::atol(argv[3]);
    } else if (mode == "incr-exit" && argc == 3) {
        owner.announced = owner.total = std::atol(argv[2]);
    } else if ((mode == "bad-targets" || mode == "password" || mode == "hold" || mode == "late" ||
                mode == "once" || mode == "targets-only") &&
               argc == 3) {
        text(2);
    } else if (mode == "slow" && argc == 4) {
        owner.delayMilliseconds = std::atoi(argv[2]);
        text(3);
    } else if (mode == "many-slow" && argc == 5) {
        owner.slowTargets = std::atoi(argv[2]);
        owner.delayMilliseconds = std::atoi(argv[3]);
        text(4);
    } else if (mode == "serve" && argc >= 3) {
        for (int i = 2; i < argc; ++i) {
            const std::string spec = argv[i];
            const std::size_t equals = spec.find(":=");
            if (equals != std::string::npos)
                owner.served.push_back(
                    {spec.substr(0, equals), unescaped(spec.substr(equals + 2))});
            else if (!spec.empty() && spec.back() == '!')
                owner.served.push_back({spec.substr(0, spec.size() - 1), {}, true});
            else
                return 2;
        }
    } else if (mode != "silent") {
        return 2;
    }
    if (!owner.own())
        return 1;
    report("owning");
    return owner.run();
}
