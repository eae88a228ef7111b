#include "platform/pasteboard/InMemoryPasteboard.h"

#include "platform/pasteboard/PasteboardType.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutexLocker>
#include <QStringDecoder>
#include <atomic>
#include <map>
#include <utility>

namespace pellora {

namespace {

using ReadCounter = std::shared_ptr<std::atomic<int>>;

struct BoundedReadLog {
    QMutex mutex;
    QList<std::pair<QString, std::int64_t>> reads;
};
using BoundedReads = std::shared_ptr<BoundedReadLog>;

// One item as it stood when the pasteboard was read.
class SnapshotItem : public PasteboardItemSource {
public:
    SnapshotItem(InMemoryPasteboard::ForeignItem entries, ReadCounter reads,
                 BoundedReads boundedReads)
        : m_entries(std::move(entries))
        , m_reads(std::move(reads))
        , m_boundedReads(std::move(boundedReads))
    {
    }

    QStringList types() const override
    {
        QStringList result;
        result.reserve(m_entries.size());
        for (const InMemoryPasteboard::ForeignEntry &entry : m_entries)
            result.append(entry.type);
        return result;
    }

    std::optional<QByteArray> data(const QString &type) const override
    {
        ++*m_reads;
        return bytesOf(type);
    }

    PasteboardRead read(const QString &type, std::int64_t maximumBytes) const override
    {
        {
            QMutexLocker locker(&m_boundedReads->mutex);
            m_boundedReads->reads.append({type, maximumBytes});
        }
        return PasteboardItemSource::read(type, maximumBytes);
    }

    // The bytes as UTF-8 text; bytes that are not valid UTF-8 give no text.
    std::optional<QString> string(const QString &type) const override
    {
        ++*m_reads;
        const std::optional<QByteArray> bytes = bytesOf(type);
        if (!bytes)
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }

private:
    std::optional<QByteArray> bytesOf(const QString &type) const
    {
        for (const InMemoryPasteboard::ForeignEntry &entry : m_entries) {
            if (entry.type == type)
                return entry.bytes;
        }
        return std::nullopt;
    }

    InMemoryPasteboard::ForeignItem m_entries;
    ReadCounter m_reads;
    BoundedReads m_boundedReads;
};

InMemoryPasteboard::ForeignItem foreignItem(const PasteboardItemContents &contents)
{
    InMemoryPasteboard::ForeignItem item;
    item.reserve(contents.entries.size());
    for (const PasteboardEntry &entry : contents.entries)
        item.append(InMemoryPasteboard::ForeignEntry{entry.type, entry.bytes});
    return item;
}

QList<InMemoryPasteboard::ForeignItem> foreignItems(const QList<PasteboardItemContents> &items)
{
    QList<InMemoryPasteboard::ForeignItem> result;
    result.reserve(items.size());
    for (const PasteboardItemContents &contents : items)
        result.append(foreignItem(contents));
    return result;
}

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<InMemoryPasteboard>> pasteboards;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

struct InMemoryPasteboard::State {
    QString name;
    std::int64_t changeCount = 0;
    QList<ForeignItem> items;
    std::optional<Date> changeMadeAt;
    std::function<Date()> changeDates;
    bool unreadable = false;
    // The copies read before they were replaced, by their change count.
    std::map<std::int64_t, PasteboardSnapshot> readEarly;
    bool refusesNextWrite = false;
    bool refusesNextSetData = false;
    bool holdsReads = false;
    int heldReads = 0;
    QList<PasteboardItemContents> primarySelection;
    ReadCounter reads = std::make_shared<std::atomic<int>>(0);
    BoundedReads boundedReads = std::make_shared<BoundedReadLog>();
};

InMemoryPasteboard::InMemoryPasteboard(QString name, std::int64_t initialChangeCount)
    : m_state(std::make_shared<State>())
{
    m_state->name = std::move(name);
    m_state->changeCount = initialChangeCount;
}

InMemoryPasteboard::~InMemoryPasteboard() = default;

std::shared_ptr<InMemoryPasteboard> InMemoryPasteboard::named(const QString &name)
{
    Registry &shared = registry();
    QMutexLocker locker(&shared.mutex);
    std::shared_ptr<InMemoryPasteboard> &slot = shared.pasteboards[name];
    if (!slot)
        slot = std::make_shared<InMemoryPasteboard>(name);
    return slot;
}

void InMemoryPasteboard::releaseNamed(const QString &name)
{
    Registry &shared = registry();
    QMutexLocker locker(&shared.mutex);
    shared.pasteboards.remove(name);
}

QString InMemoryPasteboard::name() const
{
    QMutexLocker locker(&m_mutex);
    return m_state->name;
}

std::int64_t InMemoryPasteboard::changeCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_state->changeCount;
}

std::optional<QList<PasteboardItem>> InMemoryPasteboard::items() const
{
    return snapshot().items;
}

PasteboardSnapshot InMemoryPasteboard::snapshot() const
{
    QMutexLocker locker(&m_mutex);
    if (m_state->holdsReads) {
        ++m_state->heldReads;
        m_readsChanged.wakeAll();
        while (m_state->holdsReads)
            m_readsChanged.wait(&m_mutex);
        --m_state->heldReads;
    }
    return currentSnapshot();
}

// Called with m_mutex held.
PasteboardSnapshot InMemoryPasteboard::currentSnapshot() const
{
    PasteboardSnapshot result{{m_state->changeCount, m_state->changeMadeAt}, std::nullopt};
    if (m_state->unreadable)
        return result;
    QList<PasteboardItem> &items = result.items.emplace();
    items.reserve(m_state->items.size());
    for (const ForeignItem &item : std::as_const(m_state->items))
        items.append(PasteboardItem(
            std::make_shared<SnapshotItem>(item, m_state->reads, m_state->boundedReads)));
    return result;
}

PasteboardSnapshot InMemoryPasteboard::replacedChange(std::int64_t changeCount) const
{
    QMutexLocker locker(&m_mutex);
    const auto kept = m_state->readEarly.find(changeCount);
    if (kept == m_state->readEarly.end() || changeCount == m_state->changeCount)
        return Pasteboard::replacedChange(changeCount);
    return kept->second;
}

void InMemoryPasteboard::markCurrentCopyReadEarly()
{
    QMutexLocker locker(&m_mutex);
    m_state->readEarly[m_state->changeCount] = currentSnapshot();
}

std::int64_t InMemoryPasteboard::clearContents()
{
    QMutexLocker locker(&m_mutex);
    replaceContents({});
    return m_state->changeCount;
}

bool InMemoryPasteboard::setData(PasteboardItemContents &item, const QByteArray &bytes,
                                 const QString &type)
{
    {
        QMutexLocker locker(&m_mutex);
        if (std::exchange(m_state->refusesNextSetData, false))
            return false;
    }
    return Pasteboard::setData(item, bytes, type);
}

bool InMemoryPasteboard::writeItems(const QList<PasteboardItemContents> &items)
{
    QMutexLocker locker(&m_mutex);
    if (std::exchange(m_state->refusesNextWrite, false))
        return false;
    replaceContents(foreignItems(items));
    return true;
}

bool InMemoryPasteboard::setString(const QString &text, const QString &type)
{
    QMutexLocker locker(&m_mutex);
    if (std::exchange(m_state->refusesNextWrite, false) || type.isEmpty())
        return false;
    replaceContents({ForeignItem{ForeignEntry{type, text.toUtf8()}}});
    return true;
}

std::int64_t
InMemoryPasteboard::copyFromOtherApplication(const QList<PasteboardItemContents> &items)
{
    return copyFromOtherApplication(foreignItems(items));
}

std::int64_t InMemoryPasteboard::copyFromOtherApplication(const QList<ForeignItem> &items)
{
    std::int64_t count = 0;
    {
        QMutexLocker locker(&m_mutex);
        replaceContents(items);
        count = m_state->changeCount;
    }
    if (m_changeListener)
        m_changeListener();
    return count;
}

void InMemoryPasteboard::setChangeListener(std::function<void()> listener)
{
    m_changeListener = std::move(listener);
}

std::int64_t InMemoryPasteboard::copyStringFromOtherApplication(const QString &text)
{
    return copyFromOtherApplication(
        QList<ForeignItem>{ForeignItem{ForeignEntry{PasteboardType::string, text.toUtf8()}}});
}

void InMemoryPasteboard::makeUnreadable()
{
    QMutexLocker locker(&m_mutex);
    m_state->unreadable = true;
}

void InMemoryPasteboard::holdReads()
{
    QMutexLocker locker(&m_mutex);
    m_state->holdsReads = true;
}

bool InMemoryPasteboard::waitForHeldRead(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&m_mutex);
    while (m_state->heldReads == 0) {
        if (!m_readsChanged.wait(&m_mutex, deadline))
            return false;
    }
    return true;
}

void InMemoryPasteboard::releaseReads()
{
    QMutexLocker locker(&m_mutex);
    m_state->holdsReads = false;
    m_readsChanged.wakeAll();
}

void InMemoryPasteboard::refuseNextWrite()
{
    QMutexLocker locker(&m_mutex);
    m_state->refusesNextWrite = true;
}

void InMemoryPasteboard::refuseNextSetData()
{
    QMutexLocker locker(&m_mutex);
    m_state->refusesNextSetData = true;
}

QList<PasteboardItemContents> InMemoryPasteboard::contents() const
{
    QMutexLocker locker(&m_mutex);
    QList<PasteboardItemContents> result;
    result.reserve(m_state->items.size());
    for (const ForeignItem &item : std::as_const(m_state->items)) {
        PasteboardItemContents contents;
        for (const ForeignEntry &entry : item) {
            if (entry.bytes)
                contents.entries.append(PasteboardEntry{entry.type, *entry.bytes});
        }
        result.append(contents);
    }
    return result;
}

bool InMemoryPasteboard::offerAsPrimarySelection()
{
    const QList<PasteboardItemContents> held = contents();
    QMutexLocker locker(&m_mutex);
    if (held.isEmpty())
        return false;
    m_state->primarySelection = held;
    return true;
}

QList<PasteboardItemContents> InMemoryPasteboard::primarySelection() const
{
    QMutexLocker locker(&m_mutex);
    return m_state->primarySelection;
}

int InMemoryPasteboard::contentReadCount() const
{
    return m_state->reads->load();
}

QList<std::pair<QString, std::int64_t>> InMemoryPasteboard::boundedReads() const
{
    QMutexLocker locker(&m_state->boundedReads->mutex);
    return m_state->boundedReads->reads;
}

// Called with m_mutex held: every change of contents advances the count exactly once.
void InMemoryPasteboard::replaceContents(QList<ForeignItem> items)
{
    m_state->items = std::move(items);
    m_state->unreadable = false;
    ++m_state->changeCount;
    m_state->changeMadeAt =
        m_state->changeDates ? std::optional<Date>(m_state->changeDates()) : std::nullopt;
}

void InMemoryPasteboard::dateChangesWith(std::function<Date()> now)
{
    QMutexLocker locker(&m_mutex);
    m_state->changeDates = std::move(now);
}

} // namespace pellora
