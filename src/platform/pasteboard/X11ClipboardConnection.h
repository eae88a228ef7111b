#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace pellora {

// How long and how much an X11 selection owner may take to hand its data over.
struct X11SelectionLimits {
    // The most bytes one target may hand over; larger transfers are aborted.
    std::int64_t maximumBytes = 256LL * 1024 * 1024;
    // How long an owner may take to answer a request, and to send each chunk of an
    // incremental transfer.
    int requestTimeoutMilliseconds = 500;
    // How long one whole transfer may take.
    int transferTimeoutMilliseconds = 10000;
};

// The CLIPBOARD selection through an X connection of our own, served by a worker thread:
//
// - Reading another client's data: every request to an owner has a deadline, and a transfer
//   (INCR included) is aborted as soon as it passes the byte bound, so a slow, hung or hostile
//   owner can never block the caller for long or make it hold more than a bounded number of
//   bytes. The calls block the calling thread until the worker answers, which the deadlines
//   bound.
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
        // The transfer passed maximumBytes and was aborted.
        tooLarge,
        // No X display could be opened.
        unavailable,
    };

    struct Read {
        Outcome outcome = Outcome::unavailable;
        QByteArray bytes;
    };

    // The owner window of CLIPBOARD (0 for none) and, when there is one, its targets.
    struct Snapshot {
        Outcome outcome = Outcome::unavailable;
        unsigned long owner = 0;
        QStringList targets;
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

    // The owner windows of the CLIPBOARD owner changes seen since the last call, in order
    // (0 where the selection was left without owner). Never blocks.
    QList<unsigned long> takeOwnerChanges();

    unsigned long owner();
    Snapshot snapshot();
    // The bytes of one target of the current owner.
    Read read(const QString &target);

    // Takes the selection and offers these entries, each under its MIME type ("text/plain"
    // also as UTF8_STRING and "text/plain;charset=utf-8"). False when the selection could not
    // be taken.
    bool own(const QList<PasteboardEntry> &mimeEntries);

    // Returns once every owner change that the server made before this call has been seen.
    void synchronize();

private:
    struct Worker;

    Limits m_limits;
    std::unique_ptr<Worker> m_worker;
};

} // namespace pellora
