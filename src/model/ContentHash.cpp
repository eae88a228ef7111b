#include "model/ContentHash.h"

#include "platform/json/Json.h"

namespace pellora {

namespace {

// The digest a text spells when it is exactly 64 lower-case hexadecimal digits: only then does
// spelling the digest again give the same text.
template <typename Text> std::optional<Sha256Digest> digestSpelledBy(Text text)
{
    TextCursor<Text> cursor(text);
    std::optional<Sha256Digest> digest = readDigest(cursor);
    if (!digest || !cursor.atEnd())
        return std::nullopt;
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
    spellDigest(std::get<Sha256Digest>(m_form), buffer.data());
    return QStringView(buffer.data(), qsizetype(buffer.size()));
}

std::size_t qHash(const ContentHash &hash, std::size_t seed) noexcept
{
    if (const QString *text = std::get_if<QString>(&hash.m_form))
        return qHash(*text, seed);
    const Sha256Digest &digest = std::get<Sha256Digest>(hash.m_form);
    return qHashBits(digest.data(), digest.size(), seed);
}

char16_t *spellDigest(const Sha256Digest &digest, char16_t *out)
{
    for (const std::uint8_t byte : digest)
        out = spellHexByte(byte, out, false);
    return out;
}

} // namespace pellora
