#include "storage/StoredFingerprint.h"

#include "platform/json/Json.h"

#include <QHashFunctions>
#include <limits>

namespace pellora {

namespace {

// The kinds of the one-item form, by their index.
constexpr std::u16string_view oneItemKinds[] = {u"text", u"image", u"file"};

char16_t *append(std::u16string_view piece, char16_t *out)
{
    for (const char16_t unit : piece)
        *out++ = unit;
    return out;
}

} // namespace

template <typename Text>
std::optional<StoredFingerprint::OneItem> StoredFingerprint::oneItemSpelledBy(Text text)
{
    // Spelt as a fingerprint spells them: byte counts as QString::number writes a count of 0 or
    // more, the digest in lower case.
    constexpr auto largestCount = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (std::size_t kind = 0; kind < std::size(oneItemKinds); ++kind) {
        TextCursor<Text> cursor(text);
        if (!cursor.literal(u"0[") || !cursor.literal(oneItemKinds[kind]) ||
            !cursor.literal(u":"))
            continue;
        const std::optional<std::uint64_t> byteCount = cursor.decimal(largestCount);
        if (!byteCount || !cursor.literal(u":"))
            return std::nullopt;
        const std::optional<Sha256Digest> digest = readDigest(cursor);
        if (!digest || !cursor.literal(u"]") || !cursor.atEnd())
            return std::nullopt;
        return OneItem{*digest, *byteCount, std::uint8_t(kind)};
    }
    return std::nullopt;
}

StoredFingerprint::StoredFingerprint(const QString &text)
{
    if (const std::optional<OneItem> item = oneItemSpelledBy(QStringView(text)))
        m_form = *item;
    else
        m_form = text;
}

StoredFingerprint StoredFingerprint::fromUtf8(std::string_view utf8)
{
    if (const std::optional<OneItem> item = oneItemSpelledBy(utf8))
        return StoredFingerprint(*item);
    return StoredFingerprint(json::textFromUtf8(utf8));
}

QString StoredFingerprint::toString() const
{
    if (const QString *text = std::get_if<QString>(&m_form))
        return *text;
    TextBuffer buffer;
    return text(buffer).toString();
}

QStringView StoredFingerprint::text(TextBuffer &buffer) const
{
    if (const QString *text = std::get_if<QString>(&m_form))
        return *text;
    const OneItem &item = std::get<OneItem>(m_form);
    char16_t *out = append(u"0[", buffer.data());
    out = append(oneItemKinds[item.kind], out);
    *out++ = u':';
    out = spellDecimal(item.byteCount, out);
    *out++ = u':';
    out = spellDigest(item.digest, out);
    *out++ = u']';
    return QStringView(buffer.data(), out - buffer.data());
}

bool StoredFingerprint::startsWith(QStringView prefix) const
{
    TextBuffer buffer;
    return text(buffer).startsWith(prefix);
}

std::size_t qHash(const StoredFingerprint &fingerprint, std::size_t seed) noexcept
{
    if (const QString *text = std::get_if<QString>(&fingerprint.m_form))
        return qHash(*text, seed);
    const StoredFingerprint::OneItem &item = std::get<StoredFingerprint::OneItem>(fingerprint.m_form);
    return qHashMulti(seed, qHashBits(item.digest.data(), item.digest.size()), item.byteCount,
                      item.kind);
}

} // namespace pellora
