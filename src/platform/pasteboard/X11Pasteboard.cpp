#include "platform/pasteboard/X11Pasteboard.h"

#include "platform/pasteboard/PasteboardType.h"
#include "platform/pasteboard/X11MimeMapping.h"
#include "platform/pasteboard/X11TimestampDates.h"
#include "platform/text/Text.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>

#include <deque>
#include <limits>

namespace pellora {

namespace {

std::optional<QString> utf8Text(const std::optional<QByteArray> &bytes)
{
    return bytes ? text::decodeUtf8Strict(*bytes) : std::nullopt;
}

// One item of our own last write, served from memory, as written.
class OwnItem : public PasteboardItemSource {
public:
    explicit OwnItem(PasteboardItemContents contents)
        : m_contents(std::move(contents))
    {
    }

    QStringList types() const override { return m_contents.types(); }
    std::optional<QByteArray> data(const QString &type) const override
    {
        return m_contents.data(type);
    }
    std::optional<QString> string(const QString &type) const override
    {
        return utf8Text(data(type));
    }

private:
    PasteboardItemContents m_contents;
};

} // namespace

struct X11Pasteboard::Shared {
    explicit Shared(X11ClipboardConnection::Limits limits)
        : connection(limits)
    {
    }

    X11ClipboardConnection connection;
    QMutex mutex;
    LocalClipboard local;
    // The latest change counted: its count, and for another client's copy the server's time
    // of it.
    PasteboardChange change;
    // The latest changes that other clients made, each with its owner change, so that what
    // was read of one before it was replaced can be found again.
    struct ForeignChange {
        PasteboardChange change;
        std::uint64_t ownerChange = 0;
    };
    std::deque<ForeignChange> foreignChanges;
    X11TimestampDates dates;
    QList<PasteboardItemContents> ownContents;

    // Called with mutex held. The owner changes of our own writes have been counted when they
    // were made. A clipboard left without owner (its owner exited or gave it up) holds nothing
    // new: the server reports that change after every answer the owner sent before it went, so
    // a read that had its answers stands, and counting the change would throw it away.
    void countOwnerChanges()
    {
        const unsigned long ownWindow = connection.ownWindow();
        for (const X11ClipboardConnection::OwnerChange &ownerChange :
             connection.takeOwnerChanges()) {
            // Every change is dated, so that the dates keep the order of all of them.
            const Date madeAt = dates.dateOf(ownerChange.serverTime, ownerChange.observedAt);
            if (ownerChange.owner == 0 || ownerChange.owner == ownWindow)
                continue;
            change = PasteboardChange{change.changeCount + 1, madeAt};
            foreignChanges.push_back(ForeignChange{change, ownerChange.number});
            if (foreignChanges.size() > std::size_t(replacedChangesKept))
                foreignChanges.pop_front();
        }
    }

    std::optional<ForeignChange> foreignChange(std::int64_t changeCount)
    {
        QMutexLocker locker(&mutex);
        countOwnerChanges();
        for (const ForeignChange &foreign : foreignChanges) {
            if (foreign.change.changeCount == changeCount)
                return foreign;
        }
        return std::nullopt;
    }

    PasteboardChange currentChange()
    {
        QMutexLocker locker(&mutex);
        countOwnerChanges();
        return change;
    }
};

namespace {

PasteboardRead::Status statusOf(X11ClipboardConnection::Outcome outcome)
{
    using Outcome = X11ClipboardConnection::Outcome;
    switch (outcome) {
    case Outcome::ok:
        return PasteboardRead::Status::ok;
    case Outcome::tooLarge:
        return PasteboardRead::Status::tooLarge;
    case Outcome::timedOut:
        return PasteboardRead::Status::timedOut;
    case Outcome::replaced:
        return PasteboardRead::Status::contentsChanged;
    case Outcome::noData:
    case Outcome::unavailable:
        break;
    }
    return PasteboardRead::Status::unavailable;
}

// One change of another client's clipboard: what it offers and the reads made so far. All
// its reads together have one deadline; once the owner has failed to answer, or the
// clipboard has changed, the rest of the change is given up at once.
class ForeignTransaction {
public:
    ForeignTransaction(std::shared_ptr<X11Pasteboard::Shared> shared,
                       const X11ClipboardConnection::Snapshot &snapshot,
                       X11MimeMapping::OfferedTargets offered,
                       std::optional<QList<PasteboardEntry>> localEntries = std::nullopt)
        : m_shared(std::move(shared))
        , m_serial(snapshot.ownerChangeSerial)
        , m_time(snapshot.time)
        , m_offered(std::move(offered))
        , m_localEntries(std::move(localEntries))
    {
        m_started.start();
    }

    const X11MimeMapping::OfferedTargets &offered() const { return m_offered; }

    // The bytes of a target, no more than maximumBytes of them, transferred at most once.
    PasteboardRead read(const QString &target, std::int64_t maximumBytes)
    {
        QMutexLocker locker(&m_mutex);
        if (const auto cached = m_cache.find(target); cached != m_cache.end()) {
            const CachedRead &earlier = cached.value();
            if (earlier.read.status == PasteboardRead::Status::ok)
                return earlier.read.bytes.size() <= maximumBytes
                           ? earlier.read
                           : PasteboardRead::tooLargeRead(earlier.read.bytes.size());
            if (earlier.read.status != PasteboardRead::Status::tooLarge ||
                maximumBytes <= earlier.bound)
                return earlier.read;
        }
        if (m_givenUp)
            return PasteboardRead::withStatus(*m_givenUp);
        if (m_localEntries)
            return localRead(target, maximumBytes);
        const X11ClipboardConnection::Limits &limits = m_shared->connection.limits();
        const qint64 remaining = limits.contentsTimeoutMilliseconds - m_started.elapsed();
        if (remaining <= 0)
            return PasteboardRead::withStatus(PasteboardRead::Status::timedOut);
        const X11ClipboardConnection::Read result =
            m_shared->connection.read(X11ClipboardConnection::ReadRequest{
                .target = target,
                .ownerChangeSerial = m_serial,
                .time = m_time,
                .maximumBytes = maximumBytes,
                .timeoutMilliseconds = int(remaining),
            });
        PasteboardRead read{statusOf(result.outcome), result.bytes, result.size};
        if (read.status == PasteboardRead::Status::ok)
            read.size = read.bytes.size();
        if (read.status == PasteboardRead::Status::timedOut ||
            read.status == PasteboardRead::Status::contentsChanged)
            m_givenUp = read.status;
        else
            m_cache.insert(target, CachedRead{read, maximumBytes});
        return read;
    }

    std::optional<QString> targetFor(const QString &type) const
    {
        for (const X11MimeMapping::TargetRead &read : m_offered.reads) {
            if (read.type == type)
                return read.target;
        }
        return std::nullopt;
    }

private:
    struct CachedRead {
        PasteboardRead read;
        std::int64_t bound = 0;
    };

    PasteboardRead localRead(const QString &target, std::int64_t maximumBytes) const
    {
        for (const PasteboardEntry &entry : std::as_const(*m_localEntries)) {
            if (entry.type != target)
                continue;
            return entry.bytes.size() <= maximumBytes
                       ? PasteboardRead::of(entry.bytes)
                       : PasteboardRead::tooLargeRead(entry.bytes.size());
        }
        return PasteboardRead::withStatus(PasteboardRead::Status::unavailable);
    }

    std::shared_ptr<X11Pasteboard::Shared> m_shared;
    std::uint64_t m_serial;
    unsigned long m_time;
    X11MimeMapping::OfferedTargets m_offered;
    // The contents of the toolkit's clipboard in this process, read from memory.
    std::optional<QList<PasteboardEntry>> m_localEntries;
    QElapsedTimer m_started;
    QMutex m_mutex;
    QHash<QString, CachedRead> m_cache;
    std::optional<PasteboardRead::Status> m_givenUp;
};

// One pasteboard item of a foreign change: the first carries every offered type, each further
// URI of the file list makes an item of its own.
class ForeignItem : public PasteboardItemSource {
public:
    ForeignItem(std::shared_ptr<ForeignTransaction> transaction, QStringList types,
                std::optional<QByteArray> uri)
        : m_transaction(std::move(transaction))
        , m_types(std::move(types))
        , m_uri(std::move(uri))
    {
    }

    QStringList types() const override { return m_types; }

    PasteboardRead read(const QString &type, std::int64_t maximumBytes) const override
    {
        if (!m_types.contains(type))
            return PasteboardRead::withStatus(PasteboardRead::Status::unavailable);
        if (m_uri && type == X11MimeMapping::pasteboardTypeForUri(*m_uri)) {
            return m_uri->size() <= maximumBytes ? PasteboardRead::of(*m_uri)
                                                 : PasteboardRead::tooLargeRead(m_uri->size());
        }
        const std::optional<QString> target = m_transaction->targetFor(type);
        if (!target)
            return PasteboardRead::withStatus(PasteboardRead::Status::unavailable);
        PasteboardRead read = m_transaction->read(*target, maximumBytes);
        if (read.status == PasteboardRead::Status::ok && type == PasteboardType::string)
            read = PasteboardRead::of(X11MimeMapping::textFromTarget(*target, read.bytes));
        return read;
    }

    std::optional<QByteArray> data(const QString &type) const override
    {
        PasteboardRead result = read(type, std::numeric_limits<std::int64_t>::max());
        if (result.status != PasteboardRead::Status::ok)
            return std::nullopt;
        return std::move(result.bytes);
    }

    std::optional<QString> string(const QString &type) const override
    {
        return utf8Text(data(type));
    }

private:
    std::shared_ptr<ForeignTransaction> m_transaction;
    QStringList m_types;
    std::optional<QByteArray> m_uri;
};

// The items of a foreign change; none when it changed before its file list or its privacy
// hint could be read.
std::optional<QList<PasteboardItem>>
foreignItems(const std::shared_ptr<ForeignTransaction> &transaction)
{
    const X11MimeMapping::OfferedTargets &offered = transaction->offered();
    const std::int64_t unbounded = std::numeric_limits<std::int64_t>::max();
    bool concealed = false;
    if (offered.hasPasswordManagerHint) {
        // A hint that is offered but cannot be read is taken as secret: the copy is refused
        // rather than stored on a guess.
        const PasteboardRead hint =
            transaction->read(X11MimeMapping::passwordManagerHintTarget, 1024);
        if (hint.status == PasteboardRead::Status::contentsChanged)
            return std::nullopt;
        concealed =
            hint.status != PasteboardRead::Status::ok || X11MimeMapping::isSecretHint(hint.bytes);
    }
    // Private content is refused on its types alone; its file list is not read either.
    QList<QByteArray> uris;
    if (offered.uriListPosition && !concealed) {
        const PasteboardRead list = transaction->read(offered.uriListSource, unbounded);
        if (list.status == PasteboardRead::Status::contentsChanged)
            return std::nullopt;
        if (list.status == PasteboardRead::Status::ok)
            uris = X11MimeMapping::urisFromFileList(offered.uriListSource, list.bytes);
    }

    QStringList firstTypes;
    for (qsizetype i = 0; i <= offered.reads.size(); ++i) {
        if (offered.uriListPosition == i && !uris.isEmpty())
            firstTypes.append(X11MimeMapping::pasteboardTypeForUri(uris.first()));
        if (i < offered.reads.size())
            firstTypes.append(offered.reads.at(i).type);
    }
    if (concealed)
        firstTypes.append(PasteboardType::concealed);

    QList<PasteboardItem> items;
    items.append(PasteboardItem(std::make_shared<ForeignItem>(
        transaction, firstTypes,
        uris.isEmpty() ? std::nullopt : std::optional<QByteArray>(uris.first()))));
    for (qsizetype i = 1; i < uris.size(); ++i) {
        items.append(PasteboardItem(std::make_shared<ForeignItem>(
            transaction, QStringList{X11MimeMapping::pasteboardTypeForUri(uris.at(i))},
            uris.at(i))));
    }
    return items;
}

} // namespace

X11Pasteboard::X11Pasteboard(X11ClipboardConnection::Limits limits)
    : m_shared(std::make_shared<Shared>(limits))
{
}

X11Pasteboard::~X11Pasteboard()
{
    // Items read from this pasteboard may keep the connection: it must not call back into a
    // context that is gone.
    m_shared->connection.setOwnerChangeListener({});
}

void X11Pasteboard::setChangeListener(std::function<void()> listener)
{
    m_shared->connection.setOwnerChangeListener({});
    m_changeContext.reset();
    if (!listener)
        return;
    m_changeContext = std::make_unique<QObject>();
    QObject *context = m_changeContext.get();
    m_shared->connection.setOwnerChangeListener([context, listener = std::move(listener)] {
        QMetaObject::invokeMethod(context, listener, Qt::QueuedConnection);
    });
}

bool X11Pasteboard::isAvailable() const
{
    return m_shared->connection.isAvailable();
}

void X11Pasteboard::synchronize()
{
    m_shared->connection.synchronize();
}

void X11Pasteboard::setRequestListener(std::function<void(const QString &)> listener)
{
    m_shared->connection.setRequestListener(std::move(listener));
}

std::int64_t X11Pasteboard::changeCount() const
{
    return m_shared->currentChange().changeCount;
}

std::optional<QList<PasteboardItem>> X11Pasteboard::items() const
{
    return snapshot().items;
}

PasteboardSnapshot X11Pasteboard::snapshot() const
{
    PasteboardSnapshot result{m_shared->currentChange(), std::nullopt};
    const X11ClipboardConnection::Snapshot snapshot = m_shared->connection.snapshot();
    // A change that came just before the snapshot (and that the caller has not been told of
    // yet) is not what the caller asked about: it will be read as its own change.
    if (m_shared->currentChange().changeCount != result.change.changeCount)
        return result;
    result.items = currentItems(snapshot);
    return result;
}

PasteboardSnapshot X11Pasteboard::replacedChange(std::int64_t changeCount) const
{
    const std::optional<Shared::ForeignChange> foreign = m_shared->foreignChange(changeCount);
    if (!foreign)
        return Pasteboard::replacedChange(changeCount);
    PasteboardSnapshot result{foreign->change, std::nullopt};
    const X11ClipboardConnection::Snapshot snapshot =
        m_shared->connection.snapshotOf(foreign->ownerChange);
    if (snapshot.outcome != X11ClipboardConnection::Outcome::ok)
        return result;
    result.items = foreignItems(std::make_shared<ForeignTransaction>(
        m_shared, snapshot, X11MimeMapping::offeredTargets(snapshot.targets)));
    return result;
}

std::optional<QList<PasteboardItem>>
X11Pasteboard::currentItems(const X11ClipboardConnection::Snapshot &snapshot) const
{
    {
        QMutexLocker locker(&m_shared->mutex);
        if (snapshot.owner != 0 && snapshot.owner == m_shared->connection.ownWindow()) {
            QList<PasteboardItem> own;
            for (const PasteboardItemContents &contents : std::as_const(m_shared->ownContents))
                own.append(PasteboardItem(std::make_shared<OwnItem>(contents)));
            return own;
        }
    }
    if (snapshot.outcome != X11ClipboardConnection::Outcome::ok)
        return std::nullopt;
    if (snapshot.owner == 0)
        return QList<PasteboardItem>();
    if (snapshot.localOwner)
        return localItems(snapshot);
    X11MimeMapping::OfferedTargets offered = X11MimeMapping::offeredTargets(snapshot.targets);
    if (offered.reads.isEmpty() && !offered.uriListPosition && !offered.hasPasswordManagerHint)
        return QList<PasteboardItem>();
    return foreignItems(
        std::make_shared<ForeignTransaction>(m_shared, snapshot, std::move(offered)));
}

void X11Pasteboard::setLocalClipboard(LocalClipboard local)
{
    m_shared->connection.setLocalOwnerTest(local.ownsWindow);
    QMutexLocker locker(&m_shared->mutex);
    m_shared->local = std::move(local);
}

std::optional<QList<PasteboardItem>>
X11Pasteboard::localItems(const X11ClipboardConnection::Snapshot &snapshot) const
{
    std::function<std::optional<QList<PasteboardEntry>>()> contents;
    {
        QMutexLocker locker(&m_shared->mutex);
        contents = m_shared->local.contents;
    }
    std::optional<QList<PasteboardEntry>> entries = contents ? contents() : std::nullopt;
    if (!entries)
        return std::nullopt;
    QStringList targets;
    for (const PasteboardEntry &entry : std::as_const(*entries))
        targets.append(entry.type);
    return foreignItems(std::make_shared<ForeignTransaction>(
        m_shared, snapshot, X11MimeMapping::offeredTargets(targets), std::move(entries)));
}

std::uint64_t X11Pasteboard::deliveries() const
{
    return m_shared->connection.deliveries();
}

void X11Pasteboard::interruptReads() const
{
    m_shared->connection.interruptReads();
}

std::int64_t X11Pasteboard::clearContents()
{
    putOnClipboard({});
    return changeCount();
}

bool X11Pasteboard::writeItems(const QList<PasteboardItemContents> &items)
{
    return putOnClipboard(items);
}

bool X11Pasteboard::setString(const QString &text, const QString &type)
{
    if (type.isEmpty())
        return false;
    return putOnClipboard({PasteboardItemContents{{PasteboardEntry{type, text.toUtf8()}}}});
}

bool X11Pasteboard::offerAsPrimarySelection()
{
    X11ClipboardConnection &connection = m_shared->connection;
    if (connection.ownWindow() == 0 || connection.owner() != connection.ownWindow())
        return false;
    QList<PasteboardItemContents> own;
    {
        QMutexLocker locker(&m_shared->mutex);
        own = m_shared->ownContents;
    }
    return connection.ownPrimary(X11MimeMapping::mimeEntriesForItems(own));
}

bool X11Pasteboard::putOnClipboard(const QList<PasteboardItemContents> &items)
{
    if (!m_shared->connection.own(X11MimeMapping::mimeEntriesForItems(items)))
        return false;
    QMutexLocker locker(&m_shared->mutex);
    m_shared->countOwnerChanges();
    m_shared->ownContents = items;
    m_shared->change = PasteboardChange{m_shared->change.changeCount + 1, std::nullopt};
    return true;
}

} // namespace pellora
