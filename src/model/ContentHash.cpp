#include "model/ContentHash.h"

#include "platform/json/Json.h"

#include <cstdint>
#include <optional>

namespace pellora {

namespace {

char32_t unitAt(QStringView text, std::size_t index)
{
    return text[qsizetype(index)].unicode();
}

char32_t unitAt(std::string_view text, std::size_t index)
{
    return static_cast<unsigned char>(text[index]);
}

int lowerHexValue(char32_t unit)
{
    if (unit >= U'0' && unit <= U'9')
        return int(unit - U'0');
    if (unit >= U'a' && unit <= U'f')
        return int(unit - U'a') + 10;
    return -1;
}

// The digest a text spells when it is exactly 64 lower-case hexadecimal digits: only then does
// spelling the digest again give the same text.
template <typename Text> std::optional<Sha256Digest> digestSpelledBy(Text text)
{
    Sha256Digest digest;
    if (std::size_t(text.size()) != digest.size() * 2)
        return std::nullopt;
    for (std::size_t index = 0; index < digest.size(); ++index) {
        const int high = lowerHexValue(unitAt(text, 2 * index));
        const int low = lowerHexValue(unitAt(text, 2 * index + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[index] = std::uint8_t(high << 4 | low);
    }
    return digest;
}

} // namespace

ContentHash::ContentHash(const QString &text)
{
    if (const std::optional<Sha256Digest> digest = digestSpelledBy(QStringView(text)))
        m_form = *digest;
    else
        m_form = text;
}

ContentHash ContentHash::fromUtf8(std::string_view utf8)
{
    if (const std::optional<Sha256Digest> digest = digestSpelledBy(utf8))
        return ContentHash(*digest);
    return ContentHash(json::textFromUtf8(utf8));
}

QString ContentHash::toString() const
{
    TextBuffer buffer;
    return text(buffer).toString();
}

QStringView ContentHash::text(TextBuffer &buffer) const
{
    if (const QString *text = std::get_if<QString>(&m_form))
        return *text;
    static constexpr char16_t digits[] = u"0123456789abcdef";
    const Sha256Digest &digest = std::get<Sha256Digest>(m_form);
    for (std::size_t index = 0; index < digest.size(); ++index) {
        buffer[2 * index] = digits[digest[index] >> 4];
        buffer[2 * index + 1] = digits[digest[index] & 0xF];
    }
    return QStringView(buffer.data(), qsizetype(buffer.size()));
}

std::size_t qHash(const ContentHash &hash, std::size_t seed) noexcept
{
    if (const QString *text = std::get_if<QString>(&hash.m_form))
        return qHash(*text, seed);
    const Sha256Digest &digest = std::get<Sha256Digest>(hash.m_form);
    return qHashBits(digest.data(), digest.size(), seed);
}

} // namespace pellora
