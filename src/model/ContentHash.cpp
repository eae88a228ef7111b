#include "model/ContentHash.h"

namespace pellora {

char16_t *spellDigest(const Sha256Digest &digest, char16_t *out)
{
    for (const std::uint8_t byte : digest)
        out = spellHexByte(byte, out);
    return out;
}

QStringView DigestSpelling::spell(const Value &digest, TextBuffer &buffer)
{
    spellDigest(digest, buffer.data());
    return QStringView(buffer.data(), qsizetype(buffer.size()));
}

std::size_t DigestSpelling::hash(const Value &digest, std::size_t seed)
{
    return qHashBits(digest.data(), digest.size(), seed);
}

} // namespace pellora
