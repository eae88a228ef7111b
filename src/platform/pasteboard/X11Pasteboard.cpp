#include "platform/pasteboard/X11Pasteboard.h"

#include "platform/pasteboard/PasteboardType.h"
#include "platform/pasteboard/X11MimeMapping.h"
#include "platform/text/Text.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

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
    std::int64_t changeCount = 0;
    QList<PasteboardItemContents> ownContents;

    // Called with mutex held. The owner changes of our own writes have been counted when they
    // were made.
    void countOwnerChanges()
    {
        const unsigned long ownWindow = connection.ownWindow();
        for (unsigned long owner : connection.takeOwnerChanges()) {
            if (owner == 0 || owner != ownWindow)
                ++changeCount;
        }
    }

    std::int64_t currentCount()
    {
        QMutexLocker locker(&mutex);
        countOwnerChanges();
        return changeCount;
    }
};

namespace {

// One change of another client's clipboard: what it offers and the reads made so far.
class ForeignTransaction {
public:
    ForeignTransaction(std::shared_ptr<X11Pasteboard::Shared> shared, std::int64_t generation,
                       X11MimeMapping::OfferedTargets offered)
        : m_shared(std::move(shared))
        , m_generation(generation)
        , m_offered(std::move(offered))
    {
    }

    const X11MimeMapping::OfferedTargets &offered() const { return m_offered; }

    // The bytes of a target, read at most once; none once the clipboard has changed since, or
    // once the owner has failed to answer in this change.
    std::optional<QByteArray> read(const QString &target)
    {
        QMutexLocker locker(&m_mutex);
        if (m_cache.contains(target))
            return m_cache.value(target);
        if (m_ownerHung || m_shared->currentCount() != m_generation)
            return std::nullopt;
        const X11ClipboardConnection::Read result = m_shared->connection.read(target);
        std::optional<QByteArray> bytes;
        if (result.outcome == X11ClipboardConnection::Outcome::ok)
            bytes = result.bytes;
        else if (result.outcome == X11ClipboardConnection::Outcome::timedOut)
            m_ownerHung = true;
        m_cache.insert(target, bytes);
        return bytes;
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
    std::shared_ptr<X11Pasteboard::Shared> m_shared;
    std::int64_t m_generation;
    X11MimeMapping::OfferedTargets m_offered;
    QMutex m_mutex;
    QHash<QString, std::optional<QByteArray>> m_cache;
    bool m_ownerHung = false;
};

// One pasteboard item of a foreign change: the first carries every offered type, each further
// URI of the uri list makes an item of its own.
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

    std::optional<QByteArray> data(const QString &type) const override
    {
        if (!m_types.contains(type))
            return std::nullopt;
        if (m_uri && type == X11MimeMapping::pasteboardTypeForUri(*m_uri))
            return m_uri;
        const std::optional<QString> target = m_transaction->targetFor(type);
        if (!target)
            return std::nullopt;
        return m_transaction->read(*target);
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

QList<PasteboardItem> foreignItems(const std::shared_ptr<ForeignTransaction> &transaction)
{
    const X11MimeMapping::OfferedTargets &offered = transaction->offered();
    bool concealed = false;
    if (offered.hasPasswordManagerHint) {
        const std::optional<QByteArray> hint =
            transaction->read(X11MimeMapping::passwordManagerHintTarget);
        concealed = hint && X11MimeMapping::isSecretHint(*hint);
    }
    // Private content is refused on its types alone; its file list is not read either.
    QList<QByteArray> uris;
    if (offered.uriListPosition && !concealed) {
        if (const std::optional<QByteArray> list = transaction->read(X11MimeMapping::uriListTarget))
            uris = X11MimeMapping::splitUriList(*list);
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

X11Pasteboard::~X11Pasteboard() = default;

bool X11Pasteboard::isAvailable() const
{
    return m_shared->connection.isAvailable();
}

void X11Pasteboard::synchronize()
{
    m_shared->connection.synchronize();
}

std::int64_t X11Pasteboard::changeCount() const
{
    return m_shared->currentCount();
}

std::optional<QList<PasteboardItem>> X11Pasteboard::items() const
{
    const std::int64_t generation = m_shared->currentCount();
    const X11ClipboardConnection::Snapshot snapshot = m_shared->connection.snapshot();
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
    X11MimeMapping::OfferedTargets offered = X11MimeMapping::offeredTargets(snapshot.targets);
    if (offered.reads.isEmpty() && !offered.uriListPosition && !offered.hasPasswordManagerHint)
        return QList<PasteboardItem>();
    return foreignItems(
        std::make_shared<ForeignTransaction>(m_shared, generation, std::move(offered)));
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

bool X11Pasteboard::putOnClipboard(const QList<PasteboardItemContents> &items)
{
    if (!m_shared->connection.own(X11MimeMapping::mimeEntriesForItems(items)))
        return false;
    QMutexLocker locker(&m_shared->mutex);
    m_shared->countOwnerChanges();
    m_shared->ownContents = items;
    ++m_shared->changeCount;
    return true;
}

} // namespace pellora
