#include "storage/StoredFingerprint.h"

#include <QHashFunctions>
#include <limits>
#include <string_view>

namespace pellora {

namespace {

// The kinds of the one-item form, by their index.
constexpr std::u16string_view oneItemKinds[] = {u"text", u"image", u"file"};

} // namespace

template <typename Text>
std::optional<OneItemFingerprintSpelling::Value> OneItemFingerprintSpelling::read(Text text)
{
    constexpr auto largestCount = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (std::size_t kind = 0; kind < std::size(oneItemKinds); ++kind) {
        TextCursor<Text> cursor(text);
        if (!cursor.literal(u"0[") || !cursor.literal(oneItemKinds[kind]) || !cursor.literal(u":"))
            continue;
        const std::optional<std::uint64_t> byteCount = cursor.decimal(largestCount);
        if (!byteCount || !cursor.literal(u":"))
            return std::nullopt;
        const std::optional<Sha256Digest> digest = readDigest(cursor);
        if (!digest || !cursor.literal(u"]") || !cursor.atEnd())
            return std::nullopt;
        return Value{*digest, *byteCount, std::uint8_t(kind)};
    }
    return std::nullopt;
}

template std::optional<OneItemFingerprintSpelling::Value>
OneItemFingerprintSpelling::read(QStringView text);
template std::optional<OneItemFingerprintSpelling::Value>
OneItemFingerprintSpelling::read(std::string_view text);

QStringView OneItemFingerprintSpelling::spell(const Value &fingerprint, TextBuffer &buffer)
{
    char16_t *out = spellLiteral(u"0[", buffer.data());
    out = spellLiteral(oneItemKinds[fingerprint.kind], out);
    *out++ = u':';
    out = spellDecimal(fingerprint.byteCount, out);
    *out++ = u':';
    out = spellDigest(fingerprint.digest, out);
    *out++ = u']';
    return QStringView(buffer.data(), out - buffer.data());
}

std::size_t OneItemFingerprintSpelling::hash(const Value &fingerprint, std::size_t seed)
{
    return qHashMulti(seed, qHashBits(fingerprint.digest.data(), fingerprint.digest.size()),
                      fingerprint.byteCount, fingerprint.kind);
}

} // namespace pellora
