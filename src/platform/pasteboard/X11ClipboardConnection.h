#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace pellora {

// How long and how much an X11 selection owner may take to hand its data over. Applications
// that render a format only when asked (an image encoded on request, a spreadsheet range, a
// remote desktop's clipboard) take seconds; the toolkits wait 5 s for each request, and so do
// we, on the connection's own thread.
struct X11SelectionLimits {
    // The most bytes one target may hand over; larger transfers are not made, or stopped.
    std::int64_t maximumBytes = 256LL * 1024 * 1024;
    // How long an owner may take to answer a request, and to send each chunk of an
    // incremental transfer.
    int requestTimeoutMilliseconds = 5000;
    // How long one whole transfer may take.
    int transferTimeoutMilliseconds = 15000;
    // How long all the reads of one change of contents may take together; later reads of the
    // same change time out at once.
    int contentsTimeoutMilliseconds = 20000;
};

// The CLIPBOARD selection through an X connection of our own, served by a worker thread:
//
// - Reading another client's data: every request to an owner has a deadline, a target whose
//   declared size passes the read's bound is not transferred, and a transfer (INCR included)
//   stops as soon as it passes the bound, so a slow, hung or hostile owner can never make the
//   caller wait without end or hold more than a bounded number of bytes. Each read belongs to
//   one owner change: no request is sent once the selection has changed owner since (a newer
//   copy, the owner exiting, our own write), and a request the server handled after the change
//   reached the newer owner, whose answer is kept for its own change. A request the owner had
//   received before it lost the selection is still answered, and a transfer stops when its
//   owner loses the selection. The calls block the calling thread until the worker answers:
//   call them off the GUI thread.
// - Owning it: the worker serves our own contents to other clients (incrementally when large),
//   whatever the calling thread is doing.
// - Watching it: every owner change that XFixes reports is recorded with its owner window.
class X11ClipboardConnection {
public:
    using Limits = X11SelectionLimits;

    enum class Outcome {
        ok,
        // The owner refused the conversion or there is no owner.
        noData,
        // The owner did not answer in time.
        timedOut,
        // The declared size or the transfer passed the bound: not made, or stopped.
        tooLarge,
        // The selection changed owner (or our own write began) before the data arrived.
        replaced,
        // No X display could be opened.
        unavailable,
    };

    struct Read {
        Outcome outcome = Outcome::unavailable;
        QByteArray bytes;
        // tooLarge: the declared size, or the bytes that had arrived when the transfer stopped.
        std::int64_t size = 0;
    };

    // The owner window of CLIPBOARD (0 for none) and, when there is one, its targets, as they
    // stood at one owner change.
    struct Snapshot {
        Outcome outcome = Outcome::unavailable;
        unsigned long owner = 0;
        QStringList targets;
        // Which owner change the snapshot belongs to, and the server time it was taken at:
        // the reads of its contents name both.
        std::uint64_t ownerChangeSerial = 0;
        unsigned long time = 0;
        // The owner is another connection of this process (see setLocalOwnerTest): its
        // targets were not asked for.
        bool localOwner = false;
    };

    // One read of the contents a snapshot saw.
    struct ReadRequest {
        QString target;
        std::uint64_t ownerChangeSerial = 0;
        unsigned long time = 0;
        // No more bytes than this (and never more than the limits' maximumBytes).
        std::int64_t maximumBytes = 0;
        // The longest the whole read may take (and never more than the transfer timeout).
        int timeoutMilliseconds = 0;
    };

    // Opens its own connection to the display named by $DISPLAY.
    explicit X11ClipboardConnection(Limits limits = {});
    ~X11ClipboardConnection();
    X11ClipboardConnection(const X11ClipboardConnection &) = delete;
    X11ClipboardConnection &operator=(const X11ClipboardConnection &) = delete;

    bool isAvailable() const;
    const Limits &limits() const { return m_limits; }

    // The window through which this connection owns the selection; 0 when unavailable.
    unsigned long ownWindow() const;

    // One owner change of CLIPBOARD as XFixes reported it.
    struct OwnerChange {
        // The new owner window; 0 where the selection was left without owner.
        unsigned long owner = 0;
        // The server's time of the change, from its own clock.
        unsigned long serverTime = 0;
        // When this connection read the report, on the wall clock.
        Date observedAt;
        // Which owner change it is: the one that snapshots and reads of its contents name.
        std::uint64_t number = 0;
    };
    // The owner changes seen since the last call, in the order the server made them. Never
    // blocks.
    QList<OwnerChange> takeOwnerChanges();
    // Called on the connection's own thread right after each owner change is queued for
    // takeOwnerChanges(); it must be quick. Once this returns, the previous listener is no
    // longer called.
    void setOwnerChangeListener(std::function<void()> listener);

    unsigned long owner();
    Snapshot snapshot();
    // The contents of an earlier owner change as far as its owner answered requests meant for
    // the owner before it: its targets are those it answered, and reads of them give those
    // answers. Replaced where it answered none (or only its list of targets): nothing of that
    // copy can be read any more, unless it is still the current one.
    Snapshot snapshotOf(std::uint64_t ownerChange);
    // The bytes of one target of the contents the snapshot saw: replaced once the owner has
    // changed since.
    Read read(const ReadRequest &request);
    // The bytes of one target of whoever owns the selection now, within the limits.
    Read read(const QString &target);
    // Tells which owner windows belong to other connections of this process (the toolkit's
    // own clipboard), whose targets the snapshot must not ask for through the server: the
    // thread that would answer may be the one waiting for the answer. Call before any other
    // use; the test is called on the connection's thread.
    void setLocalOwnerTest(std::function<bool(unsigned long window)> isLocalOwner);

    // Called on the connection's thread with the target of each request for another client's
    // data, after the last look at the owner changes and right before the request is sent:
    // the moment when another client that takes the selection gets the request in its
    // predecessor's stead, which tests choose with it. It may block.
    void setRequestListener(std::function<void(const QString &target)> listener);

    // Makes a read in progress give up (replaced) at once; for a caller about to change the
    // contents, whose read would be moot. Thread-safe.
    void interruptReads();

    // Takes the selection and offers these entries, each under its MIME type ("text/plain"
    // also as UTF8_STRING and "text/plain;charset=utf-8"). False when the selection could not
    // be taken.
    bool own(const QList<PasteboardEntry> &mimeEntries);
    // The same for the PRIMARY selection, which xterm and urxvt paste with Shift+Insert. Its
    // owner changes are not watched.
    bool ownPrimary(const QList<PasteboardEntry> &mimeEntries);

    // Returns once every owner change that the server made before this call has been seen.
    void synchronize();
    // Contents of ours handed to another client, counted once the server has sent the answer.
    std::uint64_t deliveries() const;

private:
    struct Worker;

    Limits m_limits;
    std::unique_ptr<Worker> m_worker;
};

} // namespace pellora
