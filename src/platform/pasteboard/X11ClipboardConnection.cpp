#include "platform/pasteboard/X11ClipboardConnection.h"

#include "platform/pasteboard/X11OwnerChanges.h"
#include "platform/xconnection/X11ConnectionLoss.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Xlib defines None, Bool and Status as macros: it comes after every other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace pellora {

namespace {

constexpr int propertyAtomCount = 4;
// Our contents larger than this go to other clients incrementally, in chunks of this size.
constexpr qsizetype incrementalChunkBytes = 256 * 1024;
// Incremental transfers to clients that have stopped taking chunks are dropped beyond this.
constexpr std::size_t maximumOutgoingTransfers = 32;
// No real owner offers more targets than this; a longer list is treated as no answer.
constexpr unsigned long maximumTargetCount = 4096;
// Names of atoms are asked one by one (a batch request fails as a whole on one invalid atom
// and leaves Xlib's reply handling confused), so a list longer than any real owner's is cut.
constexpr std::size_t maximumNamedAtoms = 512;

Date wallClockNow()
{
    const std::chrono::duration<double> sinceEpoch =
        std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnixSeconds(sinceEpoch.count());
}

// A deadline on the monotonic clock.
class Deadline {
public:
    explicit Deadline(int milliseconds)
        : m_milliseconds(milliseconds)
    {
        m_timer.start();
    }
    int remaining() const { return int(std::max<qint64>(0, m_milliseconds - m_timer.elapsed())); }
    bool passed() const { return remaining() == 0; }

private:
    QElapsedTimer m_timer;
    qint64 m_milliseconds;
};

// A window property as read: its type, format and items packed as bytes (format 8), native
// 16-bit values (16) or native unsigned longs (32), as Xlib hands them over.
struct Property {
    Atom type = 0;
    int format = 0;
    QByteArray data;
    // Larger than the bound: nothing was read.
    bool tooLarge = false;
    // The size in bytes the server reported.
    std::int64_t size = 0;
};

// Xlib reports protocol errors to one process-wide handler whose default ends the process. An
// owner can make our requests fail (a TARGETS list of invalid atoms, a window that is gone),
// so errors on the reader's connections are swallowed; errors on other connections go on to
// the handler that was installed before.
class ErrorHandling {
public:
    static void adopt(Display *display)
    {
        static const bool installed = [] {
            const XErrorHandler before = XSetErrorHandler(&handle);
            std::lock_guard lock(mutex());
            previous() = before;
            return true;
        }();
        (void)installed;
        std::lock_guard lock(mutex());
        displays().push_back(display);
    }

    static void release(Display *display)
    {
        std::lock_guard lock(mutex());
        std::erase(displays(), display);
    }

private:
    static int handle(Display *display, XErrorEvent *error)
    {
        XErrorHandler forward = nullptr;
        {
            std::lock_guard lock(mutex());
            if (std::find(displays().begin(), displays().end(), display) != displays().end())
                return 0;
            forward = previous();
        }
        return forward ? forward(display, error) : 0;
    }

    static std::mutex &mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::vector<Display *> &displays()
    {
        static std::vector<Display *> instance;
        return instance;
    }
    static XErrorHandler &previous()
    {
        static XErrorHandler instance = nullptr;
        return instance;
    }
};

} // namespace

struct X11ClipboardConnection::Worker {
    Limits limits;
    Display *display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Atom targetsAtom = 0;
    Atom incrAtom = 0;
    Atom propertyAtoms[propertyAtomCount] = {};
    int nextProperty = 0;
    // Names given to properties retired after an abandoned transfer (see retireProperty).
    int retiredProperties = 0;
    int xfixesEventBase = 0;

    int wakePipe[2] = {-1, -1};
    std::thread thread;
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;

    QMutex changesMutex;
    QList<OwnerChange> ownerChanges;
    // Held while the listener runs, so that once a new one is set the old is never called.
    QMutex listenerMutex;
    std::function<void()> ownerChangeListener;
    // Owner changes seen so far (worker thread only).
    X11OwnerChanges changes;
    // What the owners of changes answered to requests that were meant for an owner before
    // them, by owner change and target (worker thread only): the reads of such a change take
    // these instead of asking again, as an owner for one paste has left once it has answered,
    // and a later copy may have replaced it before its own reads began. Those of the latest
    // few changes that answered are kept.
    std::map<std::uint64_t, std::map<Atom, QByteArray>> kept;
    // Called right before each conversion request is sent (worker thread only once set).
    std::function<void(const QString &target)> requestListener;
    // Raised by other threads to make a read in progress give up.
    std::atomic<std::uint64_t> interruptions = 0;
    // Set when the server has gone: the connection's socket is then never read again.
    std::atomic<bool> serverLost = false;
    std::atomic<std::uint64_t> deliveries = 0;

    // What we offer while we own a selection (worker thread only): CLIPBOARD, and PRIMARY for
    // the programs that paste that one by keyboard.
    struct OfferedTarget {
        Atom target;
        QByteArray bytes;
    };
    struct Owned {
        bool owning = false;
        Time since = CurrentTime;
        std::vector<OfferedTarget> offer;
    };
    Owned ownedClipboard;
    Owned ownedPrimary;
    Atom timestampAtom = 0;
    Atom multipleAtom = 0;
    Atom atomPairAtom = 0;
    Atom timestampPropertyAtom = 0;

    // Incremental transfers of our contents, by requestor window and property.
    struct OutgoingTransfer {
        Atom type;
        QByteArray bytes;
        qsizetype offset = 0;
    };
    std::map<std::pair<Window, Atom>, OutgoingTransfer> outgoing;

    std::map<Atom, QString> atomNames;

    // Owners that are other connections of this process (worker thread only once set).
    std::function<bool(unsigned long)> isLocalOwner;

    explicit Worker(Limits workerLimits)
        : limits(workerLimits)
    {
    }

    bool open()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        ErrorHandling::adopt(display);
        X11ConnectionLoss::watch(display, &serverLost);
        int errorBase = 0;
        if (!XFixesQueryExtension(display, &xfixesEventBase, &errorBase)) {
            closeDisplay();
            return false;
        }
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0,
                               CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        targetsAtom = XInternAtom(display, "TARGETS", False);
        incrAtom = XInternAtom(display, "INCR", False);
        timestampAtom = XInternAtom(display, "TIMESTAMP", False);
        multipleAtom = XInternAtom(display, "MULTIPLE", False);
        atomPairAtom = XInternAtom(display, "ATOM_PAIR", False);
        timestampPropertyAtom = XInternAtom(display, "PELLORA_TIMESTAMP", False);
        for (int i = 0; i < propertyAtomCount; ++i) {
            const QByteArray name = "PELLORA_SELECTION_" + QByteArray::number(i);
            propertyAtoms[i] = XInternAtom(display, name.constData(), False);
        }
        XFixesSelectSelectionInput(display, window, clipboard,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XSync(display, False);
        if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            closeDisplay();
            return false;
        }
        thread = std::thread([this] { run(); });
        return true;
    }

    ~Worker()
    {
        if (thread.joinable()) {
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            interruptions.fetch_add(1);
            wake();
            thread.join();
        }
        for (int fd : wakePipe) {
            if (fd >= 0)
                close(fd);
        }
        closeDisplay();
    }

    void closeDisplay()
    {
        if (!display)
            return;
        if (window)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
        ErrorHandling::release(display);
        display = nullptr;
    }

    void wake()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    }

    void drainWakePipe()
    {
        char buffer[64];
        while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
        }
    }

    // Runs the job on the worker thread and waits for it. The worker's own deadlines bound the
    // wait; the margin here only guards against a worker that has stopped.
    template <typename Result> Result call(std::function<Result()> job, Result whenLost)
    {
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> future = promise->get_future();
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return whenLost;
            jobs.push_back([promise, job = std::move(job)] { promise->set_value(job()); });
        }
        wake();
        const auto margin = std::chrono::milliseconds(limits.transferTimeoutMilliseconds +
                                                      2 * limits.requestTimeoutMilliseconds + 1000);
        if (future.wait_for(margin) != std::future_status::ready)
            return whenLost;
        try {
            return future.get();
        } catch (const std::future_error &) {
            return whenLost; // the worker stopped before it ran the job
        }
    }

    void run()
    {
        const int xfd = ConnectionNumber(display);
        for (;;) {
            dispatchPendingEvents();
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    return;
                if (!jobs.empty()) {
                    job = std::move(jobs.front());
                    jobs.pop_front();
                }
            }
            if (job) {
                job();
                continue;
            }
            // Jobs still come after a loss, to fail at once: only the wake pipe is waited on.
            pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {xfd, POLLIN, 0}};
            poll(fds, serverLost ? 1 : 2, -1);
            drainWakePipe();
        }
    }

    // Owner changes and requests for our own contents are handled whatever the worker is
    // doing; other events matter only to the transfer waiting for them.
    bool handleInBackground(const XEvent &event)
    {
        if (event.type == xfixesEventBase + XFixesSelectionNotify) {
            const auto &notify = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
            if (notify.selection == clipboard) {
                changes.record(X11OwnerChanges::Change{
                    .eventSerial = notify.serial,
                    .owner = notify.owner,
                    .time = notify.timestamp,
                    .ownerLeft = notify.subtype != XFixesSetSelectionOwnerNotify,
                });
                {
                    QMutexLocker locker(&changesMutex);
                    ownerChanges.append(OwnerChange{notify.owner, notify.timestamp, wallClockNow(),
                                                    changes.latest()});
                }
                QMutexLocker locker(&listenerMutex);
                if (ownerChangeListener)
                    ownerChangeListener();
            }
            return true;
        }
        switch (event.type) {
        case SelectionRequest:
            serve(event.xselectionrequest);
            return true;
        case SelectionClear:
            if (Owned *lost = owned(event.xselectionclear.selection))
                *lost = Owned{};
            return true;
        case PropertyNotify:
            if (event.xproperty.window == window)
                return false;
            if (event.xproperty.state == PropertyDelete)
                continueOutgoing(event.xproperty.window, event.xproperty.atom);
            return true;
        default:
            return false;
        }
    }

    // What we hold of a selection; none for a selection we never own.
    Owned *owned(Atom selection)
    {
        if (selection == clipboard)
            return &ownedClipboard;
        if (selection == XA_PRIMARY)
            return &ownedPrimary;
        return nullptr;
    }

    static const OfferedTarget *offered(const Owned &owned, Atom target)
    {
        for (const OfferedTarget &candidate : owned.offer) {
            if (candidate.target == target)
                return &candidate;
        }
        return nullptr;
    }

    // Puts one target of our contents into the requestor's property; false when we have
    // nothing for it.
    bool answer(const Owned &owned, Window requestor, Atom target, Atom property)
    {
        if (target == targetsAtom) {
            std::vector<Atom> atoms{targetsAtom, timestampAtom, multipleAtom};
            for (const OfferedTarget &candidate : owned.offer)
                atoms.push_back(candidate.target);
            XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(atoms.data()), int(atoms.size()));
            return true;
        }
        if (target == timestampAtom) {
            long time = long(owned.since);
            XChangeProperty(display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&time), 1);
            return true;
        }
        const OfferedTarget *content = offered(owned, target);
        if (!content)
            return false;
        if (content->bytes.size() <= incrementalChunkBytes) {
            XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(content->bytes.constData()),
                            int(content->bytes.size()));
            return true;
        }
        if (outgoing.size() >= maximumOutgoingTransfers)
            outgoing.erase(outgoing.begin());
        XSelectInput(display, requestor, PropertyChangeMask);
        long size = long(content->bytes.size());
        XChangeProperty(display, requestor, property, incrAtom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&size), 1);
        outgoing[{requestor, property}] = OutgoingTransfer{target, content->bytes, 0};
        return true;
    }

    // MULTIPLE: the requestor's property holds pairs of (target, property); a pair we cannot
    // answer has its property replaced by None.
    bool answerMultiple(const Owned &owned, Window requestor, Atom property)
    {
        const std::optional<Property> list =
            readProperty(requestor, property, false, limits.maximumBytes);
        if (!list || list->tooLarge || list->format != 32)
            return false;
        std::vector<Atom> pairs(std::size_t(list->data.size()) / sizeof(Atom));
        std::memcpy(pairs.data(), list->data.constData(), pairs.size() * sizeof(Atom));
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (!answer(owned, requestor, pairs[i], pairs[i + 1]))
                pairs[i + 1] = 0;
        }
        XChangeProperty(display, requestor, property, atomPairAtom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(pairs.data()), int(pairs.size()));
        return true;
    }

    void serve(const XSelectionRequestEvent &request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Clients of the first protocol version name no property: the target serves as one.
        const Atom property = request.property ? request.property : request.target;
        const Owned *selection = owned(request.selection);
        const bool current = selection && selection->owning && request.owner == window &&
                             (request.time == CurrentTime || request.time >= selection->since);
        bool answered = false;
        if (current) {
            answered = request.target == multipleAtom && request.property
                           ? answerMultiple(*selection, request.requestor, property)
                           : answer(*selection, request.requestor, request.target, property);
        }
        reply.property = answered ? property : 0;
        XSendEvent(display, request.requestor, False, NoEventMask,
                   reinterpret_cast<XEvent *>(&reply));
        const bool delivered =
            answered && request.target != targetsAtom && request.target != timestampAtom;
        if (!delivered) {
            XFlush(display);
            return;
        }
        // Counted once the server has passed the answer on: keys posted after the count is
        // seen reach the requestor after it.
        XSync(display, False);
        ++deliveries;
    }

    bool hasOutgoingTransfers(Window requestor) const
    {
        return std::any_of(outgoing.cbegin(), outgoing.cend(),
                           [&](const auto &transfer) { return transfer.first.first == requestor; });
    }

    void continueOutgoing(Window requestor, Atom property)
    {
        const auto found = outgoing.find({requestor, property});
        if (found == outgoing.end())
            return;
        OutgoingTransfer &transfer = found->second;
        const qsizetype size =
            std::min(incrementalChunkBytes, transfer.bytes.size() - transfer.offset);
        XChangeProperty(
            display, requestor, property, transfer.type, 8, PropModeReplace,
            reinterpret_cast<const unsigned char *>(transfer.bytes.constData() + transfer.offset),
            int(size));
        transfer.offset += size;
        if (size == 0) { // the empty chunk that ends the transfer has been sent
            outgoing.erase(found);
            // Several transfers to one requestor (a MULTIPLE request) share its event mask.
            if (!hasOutgoingTransfers(requestor))
                XSelectInput(display, requestor, NoEventMask);
        }
        XFlush(display);
    }

    // A server timestamp: the time of a property change on our own window.
    Time serverTime()
    {
        XChangeProperty(display, window, timestampPropertyAtom, XA_STRING, 8, PropModeAppend,
                        nullptr, 0);
        XFlush(display);
        XEvent event;
        const WaitResult seen = waitForEvent(
            [&](const XEvent &e) {
                return e.type == PropertyNotify && e.xproperty.window == window &&
                       e.xproperty.atom == timestampPropertyAtom;
            },
            Deadline(limits.requestTimeoutMilliseconds), {}, &event);
        return seen == WaitResult::arrived ? event.xproperty.time : CurrentTime;
    }

    bool takeSelection(Atom selection, const QList<PasteboardEntry> &entries)
    {
        std::vector<OfferedTarget> targets;
        const auto add = [&](const char *name, const QByteArray &bytes) {
            const Atom atom = XInternAtom(display, name, False);
            for (const OfferedTarget &existing : targets) {
                if (existing.target == atom)
                    return;
            }
            targets.push_back(OfferedTarget{atom, bytes});
        };
        for (const PasteboardEntry &entry : entries) {
            if (entry.type == QLatin1String("text/plain")) {
                add("UTF8_STRING", entry.bytes);
                add("text/plain;charset=utf-8", entry.bytes);
            }
            add(entry.type.toUtf8().constData(), entry.bytes);
        }
        const Time time = serverTime();
        Owned &held = *owned(selection);
        XSetSelectionOwner(display, selection, window, time);
        if (XGetSelectionOwner(display, selection) != window) {
            held = Owned{};
            return false;
        }
        held = Owned{true, time, std::move(targets)};
        return true;
    }

    void dispatchPendingEvents()
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handleInBackground(event);
        }
    }

    enum class WaitResult { arrived, timedOut, abandoned };

    // Waits for the first event that matches, until the deadline; gives up as soon as
    // `abandoned` holds (checked after every event and every wake-up).
    WaitResult waitForEvent(const std::function<bool(const XEvent &)> &matches,
                            const Deadline &deadline, const std::function<bool()> &abandoned,
                            XEvent *found)
    {
        const int xfd = ConnectionNumber(display);
        for (;;) {
            while (XPending(display) > 0) {
                XNextEvent(display, found);
                if (!handleInBackground(*found) && matches(*found))
                    return WaitResult::arrived;
                if (abandoned && abandoned())
                    return WaitResult::abandoned;
            }
            if (abandoned && abandoned())
                return WaitResult::abandoned;
            if (serverLost)
                return WaitResult::timedOut;
            const int remaining = deadline.remaining();
            if (remaining == 0)
                return WaitResult::timedOut;
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            poll(fds, 2, remaining);
            if (fds[1].revents & POLLIN)
                drainWakePipe();
        }
    }

    std::optional<Property> readProperty(Window owner, Atom property, bool deleting,
                                         std::int64_t maximumBytes)
    {
        Atom type = 0;
        int format = 0;
        unsigned long itemCount = 0;
        unsigned long bytesAfter = 0;
        unsigned char *data = nullptr;
        // First only the size, so that an oversized property is never transferred.
        if (XGetWindowProperty(display, owner, property, 0, 0, False, AnyPropertyType, &type,
                               &format, &itemCount, &bytesAfter, &data) != Success)
            return std::nullopt;
        if (data)
            XFree(data);
        if (type == 0)
            return std::nullopt;
        Property result;
        result.type = type;
        result.format = format;
        result.size = std::int64_t(bytesAfter);
        if (type != incrAtom && std::int64_t(bytesAfter) > maximumBytes) {
            result.tooLarge = true;
            return result;
        }
        const long length = long((bytesAfter + 3) / 4);
        if (XGetWindowProperty(display, owner, property, 0, length, deleting ? True : False,
                               AnyPropertyType, &type, &format, &itemCount, &bytesAfter,
                               &data) != Success)
            return std::nullopt;
        result.type = type;
        result.format = format;
        const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        if (data) {
            result.data =
                QByteArray(reinterpret_cast<const char *>(data), qsizetype(itemCount * unit));
            XFree(data);
        }
        return result;
    }

    // An owner whose transfer we abandoned may still write into the property it was given;
    // the property gets a new name, so that nothing it writes can be taken for a later read.
    void retireProperty(Atom property)
    {
        for (Atom &candidate : propertyAtoms) {
            if (candidate != property)
                continue;
            const QByteArray name = "PELLORA_SELECTION_R" + QByteArray::number(++retiredProperties);
            candidate = XInternAtom(display, name.constData(), False);
        }
    }

    Read stopped(Atom property, Read read)
    {
        retireProperty(property);
        return read;
    }

    // One conversion of the selection into a target, with INCR transfers, bounded in time
    // and size. It answers only to the reply of this very request: a late reply to an earlier
    // request of the same target names another property and an earlier time.
    //
    // The request goes to whoever owns the selection when the server handles it, which may be
    // an owner that took it after our last look: the owner changes' serials tell (see
    // X11OwnerChanges). An answer from such a later owner is its copy, not the one asked for:
    // it is kept for that owner's change, and the copy asked for was replaced before it could
    // be read. An owner that lost the selection after the server passed it the request still
    // answers it, and its answer is the copy asked for; only an owner that left cannot.
    Read convert(Atom target, const ReadRequest &request)
    {
        if (const std::optional<Read> answered = keptAnswer(target, request))
            return *answered;
        const std::uint64_t interruptionsAtStart = interruptions.load();
        const auto interrupted = [&] { return interruptions.load() != interruptionsAtStart; };
        dispatchPendingEvents();
        if (changes.latest() != request.ownerChangeSerial || interrupted())
            return Read{Outcome::replaced, {}, 0};
        if (requestListener)
            requestListener(atomName(target).value_or(QString()));

        const Atom property = propertyAtoms[nextProperty];
        nextProperty = (nextProperty + 1) % propertyAtomCount;
        // The time of the ownership the request is meant for: an owner that checks it refuses
        // a request that reaches it in a predecessor's stead.
        const Time time = Time(request.time);
        XDeleteProperty(display, window, property);
        const unsigned long sequence = NextRequest(display);
        XConvertSelection(display, clipboard, target, property, window, time);
        XFlush(display);

        const std::int64_t bound = std::min(request.maximumBytes, limits.maximumBytes);
        const Deadline transfer(
            std::min(request.timeoutMilliseconds, limits.transferTimeoutMilliseconds));
        const auto ownerLeftUnanswered = [&] {
            const std::optional<X11OwnerChanges::Change> next = changes.firstAfter(sequence);
            return next && next->ownerLeft;
        };
        XEvent event;
        const WaitResult answered = waitForEvent(
            [&](const XEvent &e) {
                const XSelectionEvent &reply = e.xselection;
                if (e.type != SelectionNotify || reply.requestor != window ||
                    reply.selection != clipboard || reply.target != target)
                    return false;
                // Properties of abandoned requests are retired, so a reply naming this one
                // answers this request; a refusal names none, and its time tells.
                if (reply.property == property)
                    return true;
                return reply.property == 0 && (reply.time == time || reply.time == CurrentTime);
            },
            Deadline(std::min(limits.requestTimeoutMilliseconds, transfer.remaining())),
            [&] { return interrupted() || ownerLeftUnanswered(); }, &event);
        if (answered == WaitResult::abandoned)
            return stopped(property, Read{Outcome::replaced, {}, 0});
        if (answered == WaitResult::timedOut)
            return stopped(property, Read{Outcome::timedOut, {}, 0});

        // Every change the server made before it handled the request has arrived before the
        // answer.
        const std::uint64_t answeredFor = changes.inEffectAt(sequence);
        // An incremental transfer goes on while its owner holds the selection.
        const Read read = receive(event.xselection, bound, transfer,
                                  [&] { return interrupted() || changes.latest() != answeredFor; });
        if (answeredFor == request.ownerChangeSerial)
            return read;
        keep(answeredFor, target, read);
        return Read{Outcome::replaced, {}, 0};
    }

    // The answer that the owner's notification announces.
    Read receive(const XSelectionEvent &notification, std::int64_t bound, const Deadline &transfer,
                 const std::function<bool()> &abandoned)
    {
        const Atom property = notification.property;
        if (property == 0)
            return Read{Outcome::noData, {}, 0};
        const std::optional<Property> first = readProperty(window, property, false, bound);
        if (!first)
            return Read{Outcome::noData, {}, 0};
        if (first->tooLarge) {
            // A whole value, not an incremental transfer: dropping it asks the owner for
            // nothing more.
            XDeleteProperty(display, window, property);
            XFlush(display);
            return Read{Outcome::tooLarge, {}, first->size};
        }
        if (first->type != incrAtom) {
            XDeleteProperty(display, window, property);
            return Read{Outcome::ok, first->data, 0};
        }
        return readIncrementally(property, *first, bound, transfer, abandoned);
    }

    // An answer that the owner of a later change gave in its predecessor's stead: that
    // owner's copy, whether it still holds the selection or not.
    void keep(std::uint64_t ownerChange, Atom target, const Read &read)
    {
        const std::optional<X11OwnerChanges::Change> owner = changes.change(ownerChange);
        if (read.outcome != Outcome::ok || !owner || owner->owner == 0 || owner->owner == window)
            return;
        kept[ownerChange][target] = read.bytes;
        while (kept.size() > std::size_t(Pasteboard::replacedChangesKept))
            kept.erase(kept.begin());
    }

    std::optional<Read> keptAnswer(Atom target, const ReadRequest &request) const
    {
        const auto change = kept.find(request.ownerChangeSerial);
        if (change == kept.end())
            return std::nullopt;
        const auto found = change->second.find(target);
        if (found == change->second.end())
            return std::nullopt;
        const std::int64_t size = found->second.size();
        if (size > std::min(request.maximumBytes, limits.maximumBytes))
            return Read{Outcome::tooLarge, {}, size};
        return Read{Outcome::ok, found->second, 0};
    }

    Read readIncrementally(Atom property, const Property &announcement, std::int64_t bound,
                           const Deadline &transfer, const std::function<bool()> &abandoned)
    {
        // A declared size over the bound: the transfer is never started. The declared size is
        // only a lower bound, so what arrives is counted too.
        if (announcement.format == 32 && announcement.data.size() >= qsizetype(sizeof(long))) {
            const long announced = *reinterpret_cast<const long *>(announcement.data.constData());
            if (announced > bound)
                return stopped(property, Read{Outcome::tooLarge, {}, announced});
        }
        XDeleteProperty(display, window, property); // starts the transfer
        XFlush(display);
        QByteArray bytes;
        for (;;) {
            XEvent event;
            const WaitResult arrived = waitForEvent(
                [&](const XEvent &e) {
                    return e.type == PropertyNotify && e.xproperty.window == window &&
                           e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                Deadline(std::min(limits.requestTimeoutMilliseconds, transfer.remaining())),
                abandoned, &event);
            if (arrived == WaitResult::abandoned)
                return stopped(property, Read{Outcome::replaced, {}, 0});
            if (arrived == WaitResult::timedOut)
                return stopped(property, Read{Outcome::timedOut, {}, 0});
            const std::optional<Property> chunk =
                readProperty(window, property, false, bound - bytes.size());
            if (!chunk)
                continue;
            if (chunk->tooLarge)
                return stopped(property, Read{Outcome::tooLarge, {}, bytes.size() + chunk->size});
            XDeleteProperty(display, window, property); // asks for the next chunk
            XFlush(display);
            if (chunk->data.isEmpty())
                return Read{Outcome::ok, bytes, 0};
            bytes.append(chunk->data);
        }
    }

    // The name of an atom; none for an invalid one. Names never change while the server
    // runs, so each is asked for once.
    std::optional<QString> atomName(Atom atom)
    {
        if (const auto known = atomNames.find(atom); known != atomNames.end())
            return known->second;
        char *name = XGetAtomName(display, atom);
        if (!name)
            return std::nullopt;
        const QString text = QString::fromUtf8(name);
        XFree(name);
        atomNames.emplace(atom, text);
        return text;
    }

    // The owner and its targets, as they stood at one owner change: when the owner changes
    // while they are asked for, they are asked again.
    Snapshot snapshotNow()
    {
        constexpr int attempts = 3;
        Snapshot snapshot;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            snapshot = snapshotOnce();
            if (snapshot.outcome != Outcome::replaced)
                return snapshot;
        }
        return snapshot;
    }

    Snapshot snapshotOnce()
    {
        dispatchPendingEvents();
        Snapshot snapshot;
        snapshot.ownerChangeSerial = changes.latest();
        snapshot.time = ownershipTime();
        snapshot.owner = XGetSelectionOwner(display, clipboard);
        dispatchPendingEvents();
        if (changes.latest() != snapshot.ownerChangeSerial) {
            snapshot.outcome = Outcome::replaced;
            return snapshot;
        }
        if (snapshot.owner == 0) {
            if (std::optional<Snapshot> answered = snapshotOfLeftOwner())
                return *answered;
            snapshot.outcome = Outcome::ok;
            return snapshot;
        }
        if (snapshot.owner != window && isLocalOwner && isLocalOwner(snapshot.owner)) {
            snapshot.localOwner = true;
            snapshot.outcome = Outcome::ok;
            return snapshot;
        }
        const Read targets = convert(
            targetsAtom, ReadRequest{.target = QStringLiteral("TARGETS"),
                                     .ownerChangeSerial = snapshot.ownerChangeSerial,
                                     .time = snapshot.time,
                                     .maximumBytes = limits.maximumBytes,
                                     .timeoutMilliseconds = limits.requestTimeoutMilliseconds});
        snapshot.outcome = targets.outcome;
        if (targets.outcome == Outcome::ok)
            snapshot.targets = targetNames(targets.bytes);
        return snapshot;
    }

    // The time a request meant for the current owner names: the server's time of its change,
    // where that was seen; else the server's time now. Both come after the time the owner gave
    // with its ownership.
    Time ownershipTime()
    {
        const std::optional<X11OwnerChanges::Change> latest = changes.latestChange();
        if (latest && latest->owner != 0)
            return Time(latest->time);
        return serverTime();
    }

    // An owner that took the selection in the stead of the one asked, answered, and left.
    std::optional<Snapshot> snapshotOfLeftOwner()
    {
        const std::optional<X11OwnerChanges::Change> owner = changes.lastOwnerSinceLeft();
        return owner ? snapshotOfAnswers(*owner) : std::nullopt;
    }

    // What the owner of a change answered in its predecessor's stead is its copy, and its only
    // targets are those it answered: nobody can ask it again once it has left or been replaced.
    // None where it answered nothing but its list of targets.
    std::optional<Snapshot> snapshotOfAnswers(const X11OwnerChanges::Change &owner)
    {
        const auto answers = kept.find(owner.number);
        if (answers == kept.end())
            return std::nullopt;
        Snapshot snapshot;
        snapshot.outcome = Outcome::ok;
        snapshot.owner = owner.owner;
        snapshot.ownerChangeSerial = owner.number;
        snapshot.time = owner.time;
        // In the owner's order where it gave its list.
        std::vector<Atom> answered;
        if (const auto list = answers->second.find(targetsAtom); list != answers->second.end())
            answered = targetAtoms(list->second);
        std::erase_if(answered, [&](Atom target) { return !answers->second.contains(target); });
        for (const auto &[target, bytes] : answers->second) {
            if (std::find(answered.cbegin(), answered.cend(), target) == answered.cend())
                answered.push_back(target);
        }
        for (const Atom target : answered) {
            const std::optional<QString> name = atomName(target);
            if (target != targetsAtom && name && !snapshot.targets.contains(*name))
                snapshot.targets.append(*name);
        }
        if (snapshot.targets.isEmpty())
            return std::nullopt;
        return snapshot;
    }

    // The atoms of a TARGETS answer, in the owner's order.
    static std::vector<Atom> targetAtoms(const QByteArray &list)
    {
        const auto count = std::min<unsigned long>(list.size() / sizeof(long), maximumTargetCount);
        std::vector<Atom> atoms(count);
        std::memcpy(atoms.data(), list.constData(), count * sizeof(long));
        atoms.erase(std::remove(atoms.begin(), atoms.end(), Atom(0)), atoms.end());
        return atoms;
    }

    // The names of a TARGETS answer's atoms, each once, in the owner's order.
    QStringList targetNames(const QByteArray &list)
    {
        const std::vector<Atom> atoms = targetAtoms(list);
        QStringList names;
        for (std::size_t i = 0; i < std::min(atoms.size(), maximumNamedAtoms); ++i) {
            if (const std::optional<QString> target = atomName(atoms[i]);
                target && !names.contains(*target))
                names.append(*target);
        }
        return names;
    }
};

X11ClipboardConnection::X11ClipboardConnection(Limits limits)
    : m_limits(limits)
    , m_worker(std::make_unique<Worker>(limits))
{
    if (!m_worker->open())
        m_worker.reset();
}

X11ClipboardConnection::~X11ClipboardConnection() = default;

bool X11ClipboardConnection::isAvailable() const
{
    return m_worker != nullptr;
}

QList<X11ClipboardConnection::OwnerChange> X11ClipboardConnection::takeOwnerChanges()
{
    if (!m_worker)
        return {};
    QMutexLocker locker(&m_worker->changesMutex);
    return std::exchange(m_worker->ownerChanges, {});
}

void X11ClipboardConnection::setOwnerChangeListener(std::function<void()> listener)
{
    if (!m_worker)
        return;
    QMutexLocker locker(&m_worker->listenerMutex);
    m_worker->ownerChangeListener = std::move(listener);
}

unsigned long X11ClipboardConnection::ownWindow() const
{
    return m_worker ? m_worker->window : 0;
}

void X11ClipboardConnection::setLocalOwnerTest(std::function<bool(unsigned long)> isLocalOwner)
{
    if (!m_worker)
        return;
    Worker *worker = m_worker.get();
    worker->call<bool>(
        [worker, test = std::move(isLocalOwner)] {
            worker->isLocalOwner = test;
            return true;
        },
        false);
}

void X11ClipboardConnection::setRequestListener(std::function<void(const QString &)> listener)
{
    if (!m_worker)
        return;
    Worker *worker = m_worker.get();
    worker->call<bool>(
        [worker, listener = std::move(listener)] {
            worker->requestListener = listener;
            return true;
        },
        false);
}

void X11ClipboardConnection::interruptReads()
{
    if (!m_worker)
        return;
    m_worker->interruptions.fetch_add(1);
    m_worker->wake();
}

bool X11ClipboardConnection::own(const QList<PasteboardEntry> &mimeEntries)
{
    if (!m_worker)
        return false;
    // A read of the contents we are about to replace would only delay the write.
    interruptReads();
    Worker *worker = m_worker.get();
    return worker->call<bool>(
        [worker, mimeEntries] { return worker->takeSelection(worker->clipboard, mimeEntries); },
        false);
}

bool X11ClipboardConnection::ownPrimary(const QList<PasteboardEntry> &mimeEntries)
{
    if (!m_worker)
        return false;
    Worker *worker = m_worker.get();
    return worker->call<bool>(
        [worker, mimeEntries] { return worker->takeSelection(XA_PRIMARY, mimeEntries); }, false);
}

unsigned long X11ClipboardConnection::owner()
{
    if (!m_worker)
        return 0;
    Worker *worker = m_worker.get();
    return worker->call<unsigned long>(
        [worker] { return XGetSelectionOwner(worker->display, worker->clipboard); }, 0);
}

X11ClipboardConnection::Snapshot X11ClipboardConnection::snapshot()
{
    if (!m_worker)
        return Snapshot{};
    Worker *worker = m_worker.get();
    return worker->call<Snapshot>([worker] { return worker->snapshotNow(); },
                                  Snapshot{Outcome::timedOut, 0, {}, 0, 0, false});
}

X11ClipboardConnection::Snapshot X11ClipboardConnection::snapshotOf(std::uint64_t ownerChange)
{
    if (!m_worker)
        return Snapshot{};
    Worker *worker = m_worker.get();
    return worker->call<Snapshot>(
        [worker, ownerChange] {
            worker->dispatchPendingEvents();
            const std::optional<X11OwnerChanges::Change> owner =
                worker->changes.change(ownerChange);
            std::optional<Snapshot> answered =
                owner ? worker->snapshotOfAnswers(*owner) : std::nullopt;
            return answered.value_or(Snapshot{Outcome::replaced, 0, {}, ownerChange, 0, false});
        },
        Snapshot{Outcome::timedOut, 0, {}, 0, 0, false});
}

X11ClipboardConnection::Read X11ClipboardConnection::read(const ReadRequest &request)
{
    if (!m_worker)
        return Read{};
    Worker *worker = m_worker.get();
    return worker->call<Read>(
        [worker, request] {
            const QByteArray name = request.target.toUtf8();
            return worker->convert(XInternAtom(worker->display, name.constData(), False), request);
        },
        Read{Outcome::timedOut, {}, 0});
}

X11ClipboardConnection::Read X11ClipboardConnection::read(const QString &target)
{
    const Snapshot current = snapshot();
    if (current.outcome != Outcome::ok)
        return Read{current.outcome, {}, 0};
    if (current.owner == 0)
        return Read{Outcome::noData, {}, 0};
    return read(ReadRequest{.target = target,
                            .ownerChangeSerial = current.ownerChangeSerial,
                            .time = current.time,
                            .maximumBytes = m_limits.maximumBytes,
                            .timeoutMilliseconds = m_limits.transferTimeoutMilliseconds});
}

std::uint64_t X11ClipboardConnection::deliveries() const
{
    return m_worker ? m_worker->deliveries.load() : 0;
}

void X11ClipboardConnection::synchronize()
{
    if (!m_worker)
        return;
    Worker *worker = m_worker.get();
    worker->call<bool>(
        [worker] {
            XSync(worker->display, False);
            worker->dispatchPendingEvents();
            return true;
        },
        false);
}

} // namespace pellora
