#include "platform/pasteboard/X11ClipboardConnection.h"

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
    int xfixesEventBase = 0;

    int wakePipe[2] = {-1, -1};
    std::thread thread;
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;

    QMutex changesMutex;
    QList<unsigned long> ownerChanges;

    // What we offer while we own the selection (worker thread only).
    struct OfferedTarget {
        Atom target;
        QByteArray bytes;
    };
    bool owning = false;
    Time ownedSince = CurrentTime;
    std::vector<OfferedTarget> offer;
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
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            poll(fds, 2, -1);
            char buffer[64];
            while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
            }
        }
    }

    // Owner changes and requests for our own contents are handled whatever the worker is
    // doing; other events matter only to the transfer waiting for them.
    bool handleInBackground(const XEvent &event)
    {
        if (event.type == xfixesEventBase + XFixesSelectionNotify) {
            const auto &notify = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
            if (notify.selection == clipboard) {
                QMutexLocker locker(&changesMutex);
                ownerChanges.append(notify.owner);
            }
            return true;
        }
        switch (event.type) {
        case SelectionRequest:
            serve(event.xselectionrequest);
            return true;
        case SelectionClear:
            if (event.xselectionclear.selection == clipboard) {
                owning = false;
                offer.clear();
            }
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

    const OfferedTarget *offered(Atom target) const
    {
        for (const OfferedTarget &candidate : offer) {
            if (candidate.target == target)
                return &candidate;
        }
        return nullptr;
    }

    // Puts one target of our contents into the requestor's property; false when we have
    // nothing for it.
    bool answer(Window requestor, Atom target, Atom property)
    {
        if (target == targetsAtom) {
            std::vector<Atom> atoms{targetsAtom, timestampAtom, multipleAtom};
            for (const OfferedTarget &candidate : offer)
                atoms.push_back(candidate.target);
            XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(atoms.data()), int(atoms.size()));
            return true;
        }
        if (target == timestampAtom) {
            long time = long(ownedSince);
            XChangeProperty(display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&time), 1);
            return true;
        }
        const OfferedTarget *content = offered(target);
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
    bool answerMultiple(Window requestor, Atom property)
    {
        const std::optional<Property> list = readProperty(requestor, property, false);
        if (!list || list->tooLarge || list->format != 32)
            return false;
        std::vector<Atom> pairs(std::size_t(list->data.size()) / sizeof(Atom));
        std::memcpy(pairs.data(), list->data.constData(), pairs.size() * sizeof(Atom));
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (!answer(requestor, pairs[i], pairs[i + 1]))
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
        const bool current = owning && request.selection == clipboard && request.owner == window &&
                             (request.time == CurrentTime || request.time >= ownedSince);
        bool answered = false;
        if (current) {
            answered = request.target == multipleAtom && request.property
                           ? answerMultiple(request.requestor, property)
                           : answer(request.requestor, request.target, property);
        }
        reply.property = answered ? property : 0;
        XSendEvent(display, request.requestor, False, NoEventMask,
                   reinterpret_cast<XEvent *>(&reply));
        XFlush(display);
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
        const bool seen = waitForEvent(
            [&](const XEvent &e) {
                return e.type == PropertyNotify && e.xproperty.window == window &&
                       e.xproperty.atom == timestampPropertyAtom;
            },
            Deadline(limits.requestTimeoutMilliseconds), &event);
        return seen ? event.xproperty.time : CurrentTime;
    }

    bool takeSelection(const QList<PasteboardEntry> &entries)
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
        XSetSelectionOwner(display, clipboard, window, time);
        if (XGetSelectionOwner(display, clipboard) != window) {
            owning = false;
            offer.clear();
            return false;
        }
        owning = true;
        ownedSince = time;
        offer = std::move(targets);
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

    // Waits for the first event that matches, until the deadline.
    bool waitForEvent(const std::function<bool(const XEvent &)> &matches, const Deadline &deadline,
                      XEvent *found)
    {
        const int xfd = ConnectionNumber(display);
        for (;;) {
            while (XPending(display) > 0) {
                XNextEvent(display, found);
                if (!handleInBackground(*found) && matches(*found))
                    return true;
            }
            const int remaining = deadline.remaining();
            if (remaining == 0)
                return false;
            pollfd fd{xfd, POLLIN, 0};
            poll(&fd, 1, remaining);
        }
    }

    std::optional<Property> readProperty(Window owner, Atom property, bool deleting)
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
        if (std::int64_t(bytesAfter) > limits.maximumBytes) {
            if (deleting)
                XDeleteProperty(display, owner, property);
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

    // One conversion of the selection into a target, with INCR transfers, bounded in time
    // and size.
    Read convert(Atom target)
    {
        const Atom property = propertyAtoms[nextProperty];
        nextProperty = (nextProperty + 1) % propertyAtomCount;
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);

        const Deadline transfer(limits.transferTimeoutMilliseconds);
        XEvent event;
        const bool answered = waitForEvent(
            [&](const XEvent &e) {
                return e.type == SelectionNotify && e.xselection.requestor == window &&
                       e.xselection.selection == clipboard && e.xselection.target == target;
            },
            Deadline(std::min(limits.requestTimeoutMilliseconds, transfer.remaining())), &event);
        if (!answered)
            return Read{Outcome::timedOut, {}};
        if (event.xselection.property == 0)
            return Read{Outcome::noData, {}};

        const std::optional<Property> first = readProperty(window, property, true);
        if (!first)
            return Read{Outcome::noData, {}};
        if (first->tooLarge)
            return Read{Outcome::tooLarge, {}};
        if (first->type != incrAtom)
            return Read{Outcome::ok, first->data};
        return readIncrementally(property, *first, transfer);
    }

    Read readIncrementally(Atom property, const Property &announcement, const Deadline &transfer)
    {
        // The announced size is only a lower bound; the bound is checked on what arrives too.
        if (announcement.format == 32 && announcement.data.size() >= qsizetype(sizeof(long))) {
            const long announced = *reinterpret_cast<const long *>(announcement.data.constData());
            if (announced > limits.maximumBytes)
                return Read{Outcome::tooLarge, {}};
        }
        XFlush(display); // the deletion of the announcement starts the transfer
        QByteArray bytes;
        for (;;) {
            XEvent event;
            const bool arrived = waitForEvent(
                [&](const XEvent &e) {
                    return e.type == PropertyNotify && e.xproperty.window == window &&
                           e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                },
                Deadline(std::min(limits.requestTimeoutMilliseconds, transfer.remaining())),
                &event);
            if (!arrived)
                return Read{Outcome::timedOut, {}};
            const std::optional<Property> chunk = readProperty(window, property, true);
            XFlush(display);
            if (!chunk)
                continue;
            if (chunk->tooLarge)
                return Read{Outcome::tooLarge, {}};
            if (chunk->data.isEmpty())
                return Read{Outcome::ok, bytes};
            if (bytes.size() + chunk->data.size() > limits.maximumBytes)
                return Read{Outcome::tooLarge, {}};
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

    Snapshot snapshotNow()
    {
        Snapshot snapshot;
        snapshot.owner = XGetSelectionOwner(display, clipboard);
        if (snapshot.owner == 0) {
            snapshot.outcome = Outcome::ok;
            return snapshot;
        }
        const Read targets = convert(targetsAtom);
        snapshot.outcome = targets.outcome;
        if (targets.outcome != Outcome::ok)
            return snapshot;
        const auto count =
            std::min<unsigned long>(targets.bytes.size() / sizeof(long), maximumTargetCount);
        std::vector<Atom> atoms(count);
        std::memcpy(atoms.data(), targets.bytes.constData(), count * sizeof(long));
        atoms.erase(std::remove(atoms.begin(), atoms.end(), Atom(0)), atoms.end());
        for (std::size_t i = 0; i < std::min(atoms.size(), maximumNamedAtoms); ++i) {
            if (const std::optional<QString> target = atomName(atoms[i]);
                target && !snapshot.targets.contains(*target))
                snapshot.targets.append(*target);
        }
        return snapshot;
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

QList<unsigned long> X11ClipboardConnection::takeOwnerChanges()
{
    if (!m_worker)
        return {};
    QMutexLocker locker(&m_worker->changesMutex);
    return std::exchange(m_worker->ownerChanges, {});
}

unsigned long X11ClipboardConnection::ownWindow() const
{
    return m_worker ? m_worker->window : 0;
}

bool X11ClipboardConnection::own(const QList<PasteboardEntry> &mimeEntries)
{
    if (!m_worker)
        return false;
    Worker *worker = m_worker.get();
    return worker->call<bool>([worker, mimeEntries] { return worker->takeSelection(mimeEntries); },
                              false);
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
                                  Snapshot{Outcome::timedOut, 0, {}});
}

X11ClipboardConnection::Read X11ClipboardConnection::read(const QString &target)
{
    if (!m_worker)
        return Read{};
    Worker *worker = m_worker.get();
    const QByteArray name = target.toUtf8();
    return worker->call<Read>(
        [worker, name] {
            return worker->convert(XInternAtom(worker->display, name.constData(), False));
        },
        Read{Outcome::timedOut, {}});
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
