#include "platform/pasteboard/Pasteboard.h"

#include <algorithm>
#include <utility>

namespace pellora {

PasteboardRead PasteboardRead::of(QByteArray bytes)
{
    const std::int64_t size = bytes.size();
    return PasteboardRead{Status::ok, std::move(bytes), size};
}

PasteboardRead PasteboardRead::tooLargeRead(std::int64_t size)
{
    return PasteboardRead{Status::tooLarge, {}, size};
}

PasteboardRead PasteboardRead::withStatus(Status status)
{
    return PasteboardRead{status, {}, 0};
}

PasteboardRead PasteboardItemSource::read(const QString &type, std::int64_t maximumBytes) const
{
    std::optional<QByteArray> bytes = data(type);
    if (!bytes)
        return PasteboardRead::withStatus(PasteboardRead::Status::unavailable);
    if (bytes->size() > maximumBytes)
        return PasteboardRead::tooLargeRead(bytes->size());
    return PasteboardRead::of(std::move(*bytes));
}

PasteboardItem::PasteboardItem(std::shared_ptr<const PasteboardItemSource> source)
    : m_source(std::move(source))
{
}

QStringList PasteboardItem::types() const
{
    return m_source ? m_source->types() : QStringList();
}

std::optional<QByteArray> PasteboardItem::data(const QString &type) const
{
    return m_source ? m_source->data(type) : std::nullopt;
}

std::optional<QString> PasteboardItem::string(const QString &type) const
{
    return m_source ? m_source->string(type) : std::nullopt;
}

PasteboardRead PasteboardItem::read(const QString &type, std::int64_t maximumBytes) const
{
    return m_source ? m_source->read(type, maximumBytes)
                    : PasteboardRead::withStatus(PasteboardRead::Status::unavailable);
}

QStringList PasteboardItemContents::types() const
{
    QStringList result;
    result.reserve(entries.size());
    for (const PasteboardEntry &entry : entries)
        result.append(entry.type);
    return result;
}

std::optional<QByteArray> PasteboardItemContents::data(const QString &type) const
{
    for (const PasteboardEntry &entry : entries) {
        if (entry.type == type)
            return entry.bytes;
    }
    return std::nullopt;
}

PasteboardSnapshot Pasteboard::snapshot() const
{
    PasteboardSnapshot result;
    result.change.changeCount = changeCount();
    result.items = items();
    if (changeCount() != result.change.changeCount)
        result.items.reset();
    return result;
}

PasteboardSnapshot Pasteboard::snapshotOf(std::int64_t changeCount) const
{
    // Replaced already: not even its list of types is asked for.
    if (this->changeCount() == changeCount) {
        PasteboardSnapshot current = snapshot();
        // Contents that could not be read while their change was still current stand as
        // unreadable; a change that came meanwhile leaves what was kept of this one.
        if (current.change.changeCount == changeCount &&
            (current.items || this->changeCount() == changeCount))
            return current;
    }
    return replacedChange(changeCount);
}

PasteboardSnapshot Pasteboard::replacedChange(std::int64_t changeCount) const
{
    return PasteboardSnapshot{PasteboardChange{changeCount, std::nullopt}, std::nullopt};
}

bool Pasteboard::setData(PasteboardItemContents &item, const QByteArray &bytes, const QString &type)
{
    if (type.isEmpty())
        return false;
    const auto existing = std::find_if(item.entries.begin(), item.entries.end(),
                                       [&](const PasteboardEntry &e) { return e.type == type; });
    if (existing != item.entries.end())
        existing->bytes = bytes;
    else
        item.entries.append(PasteboardEntry{type, bytes});
    return true;
}

} // namespace pellora
