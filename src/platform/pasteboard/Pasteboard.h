#pragma once

#include "platform/foundation/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pellora {

// What one bounded read of an item's bytes for one type gave.
struct PasteboardRead {
    enum class Status {
        // `bytes` holds the data (possibly none at all).
        ok,
        // The item cannot give this type: not offered, refused, or failed to convert.
        unavailable,
        // More than the bound: nothing is kept. `size` is the size the owner declared, or what
        // had arrived when the transfer was stopped (a lower bound).
        tooLarge,
        // The owner did not answer in time.
        timedOut,
        // The pasteboard changed, or its owner went away, before the data arrived: the item no
        // longer stands for what the pasteboard holds.
        contentsChanged,
    };

    Status status = Status::unavailable;
    QByteArray bytes;
    std::int64_t size = 0;

    static PasteboardRead of(QByteArray bytes);
    static PasteboardRead tooLargeRead(std::int64_t size);
    static PasteboardRead withStatus(Status status);
};

// What a backend offers for one item on the pasteboard. Reads may be lazy: a backend that has
// to ask another application for the bytes does so only in data()/string(), so that a caller
// can look at the types (privacy markers) before any content is transferred.
class PasteboardItemSource {
public:
    virtual ~PasteboardItemSource() = default;

    // The item's types in the item's own order.
    virtual QStringList types() const = 0;
    // The item's bytes for one type; none when the item cannot give them (not offered, the
    // owner refused or timed out). Zero bytes is a valid answer.
    virtual std::optional<QByteArray> data(const QString &type) const = 0;
    // The item's text for one type; none when it has none.
    virtual std::optional<QString> string(const QString &type) const = 0;
    // The item's bytes for one type, transferring no more than maximumBytes: a backend that
    // learns the size first (an owner's declared size) transfers nothing when it is larger,
    // and stops a transfer as soon as the bytes received pass the bound. The default reads
    // data() and compares.
    virtual PasteboardRead read(const QString &type, std::int64_t maximumBytes) const;
};

// One item of a pasteboard as read: a cheap, copyable handle on its backend's source. An item
// belongs to the change it was read from; after the pasteboard changes, a backend may answer
// none to its reads.
class PasteboardItem {
public:
    explicit PasteboardItem(std::shared_ptr<const PasteboardItemSource> source);

    QStringList types() const;
    std::optional<QByteArray> data(const QString &type) const;
    std::optional<QString> string(const QString &type) const;
    PasteboardRead read(const QString &type, std::int64_t maximumBytes) const;

private:
    std::shared_ptr<const PasteboardItemSource> m_source;
};

// One change of a pasteboard's contents: its change count, and when it was made as the
// pasteboard itself saw it (a display server stamps each change in the order it makes them);
// none when the pasteboard does not know, and its reader dates the change itself.
struct PasteboardChange {
    std::int64_t changeCount = 0;
    std::optional<Date> madeAt;

    friend bool operator==(const PasteboardChange &, const PasteboardChange &) = default;
};

// The items of the current contents together with the change that put them there.
struct PasteboardSnapshot {
    PasteboardChange change;
    // As items() gives them; also none when the contents changed while they were looked at.
    std::optional<QList<PasteboardItem>> items;
};

// One (type, bytes) entry of an item to be written.
struct PasteboardEntry {
    QString type;
    QByteArray bytes;

    friend bool operator==(const PasteboardEntry &, const PasteboardEntry &) = default;
};

// The contents of one item to be written: its entries in order. Fill it through
// Pasteboard::setData, which lets the target pasteboard refuse a type it cannot carry.
struct PasteboardItemContents {
    QList<PasteboardEntry> entries;

    QStringList types() const;
    // The bytes of the entry with this type, if any.
    std::optional<QByteArray> data(const QString &type) const;

    friend bool operator==(const PasteboardItemContents &,
                           const PasteboardItemContents &) = default;
};

// A clipboard: the general one of the desktop session, or a named one (tests, app test runs).
//
// The change count is ours: it starts at some value and goes up by exactly one for every change
// of contents, whoever makes it. Each of our own changing calls (clearContents, a successful
// writeItems or setString) advances it exactly once, and a backend never counts the same change
// twice (for instance when the display server reports our own ownership change back to us), so
// a caller that keeps the count it got back after a write can recognise that change as its own.
// A refused write leaves the count as it was. Contents that merely go away with the application
// that offered them, leaving the pasteboard empty, are no new contents: the count stays, and
// what a reader read of them before they went stands.
class Pasteboard {
public:
    // How far back replacedChange() may reach: the changes a reader finds folded together are
    // a few, as it reads each change as it comes.
    static constexpr std::int64_t replacedChangesKept = 16;

    virtual ~Pasteboard() = default;

    virtual std::int64_t changeCount() const = 0;

    // The items of the current contents in order. An empty list: the pasteboard holds nothing.
    // None: the contents could not be read at all (an owner that does not answer).
    virtual std::optional<QList<PasteboardItem>> items() const = 0;
    // The items with the change they belong to, so that a reader who is told of several
    // changes can tell which one it read. The default dates no change.
    virtual PasteboardSnapshot snapshot() const;
    // The change that gave `changeCount`, with its items: the current contents while it is the
    // current change (the contents of a later change are never taken for it), and once a later
    // change has replaced it, what replacedChange() kept of it. Its items are none when nothing
    // can be read of it any more.
    PasteboardSnapshot snapshotOf(std::int64_t changeCount) const;
    // An earlier change as far as its contents were read before a later change replaced it
    // (its owner answered a read meant for the owner before it, then lost the pasteboard),
    // dated as when it was current; items none when nothing of it was read. A backend keeps
    // such changes among the last replacedChangesKept changes only, and never one of our own
    // writes. The default keeps none.
    virtual PasteboardSnapshot replacedChange(std::int64_t changeCount) const;

    // Empties the pasteboard and returns the new change count.
    virtual std::int64_t clearContents() = 0;

    // Adds an entry to an item that is being prepared for writeItems; an entry of the same type
    // is replaced in place. False, and the contents unchanged, when this pasteboard cannot
    // carry the type. The default refuses only an empty type.
    virtual bool setData(PasteboardItemContents &item, const QByteArray &bytes,
                         const QString &type);

    // Puts the items on the pasteboard, in order, replacing what it held. False when the
    // pasteboard refused them; its contents and change count are then unchanged.
    virtual bool writeItems(const QList<PasteboardItemContents> &items) = 0;

    // Puts one item holding only this text under this type. False when refused, as above.
    virtual bool setString(const QString &text, const QString &type) = 0;

    // Offers what our own last write put on the pasteboard, while it still holds it, as the
    // desktop's primary selection as well: the programs that paste only that selection by
    // keyboard (xterm and urxvt, with Shift+Insert) then paste it too. False when the
    // pasteboard holds no write of ours or the selection could not be taken. The default has
    // no primary selection.
    virtual bool offerAsPrimarySelection() { return false; }
    // Makes the reads of items in progress on other threads give up at once (contentsChanged),
    // for a caller that no longer wants what they would give. Thread-safe. The default has
    // nothing to interrupt: its reads never wait.
    virtual void interruptReads() const {}

    // Asks to be told soon after the contents change, so a caller that polls changeCount() can
    // look at once instead of at its next poll. Called on the thread that set the listener,
    // from its event loop; several changes may come as one call, and our own changes may be
    // told too. An empty listener stops it. The default never tells: its callers poll.
    virtual void setChangeListener(std::function<void()> listener) { (void)listener; }

    // How many times another application has been handed contents of ours (a text, an image:
    // not the list of types), each counted once the display server has passed the answer on,
    // so that what the program sends afterwards reaches that application after it. The
    // default hands nothing to anyone. Thread-safe.
    virtual std::uint64_t deliveries() const { return 0; }
};

} // namespace pellora
