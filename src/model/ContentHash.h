#pragma once

#include "model/SpelledText.h"
#include "model/TextCursor.h"
#include "platform/crypto/Crypto.h"

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

namespace pellora {

// Reads the 64 lower-case hexadecimal digits of a digest, the only spelling spellDigest gives.
template <typename Text> std::optional<Sha256Digest> readDigest(TextCursor<Text> &cursor)
{
    Sha256Digest digest;
    for (std::uint8_t &byte : digest) {
        const std::optional<std::uint8_t> read = cursor.hexByte(TextCursor<Text>::HexCase::lower);
        if (!read)
            return std::nullopt;
        byte = *read;
    }
    return digest;
}

// Writes the 64 lower-case hexadecimal digits of a digest at out; returns the end.
char16_t *spellDigest(const Sha256Digest &digest, char16_t *out);

// A SHA-256 digest spelt as 64 lower-case hexadecimal digits.
struct DigestSpelling {
    using Value = Sha256Digest;
    using TextBuffer = std::array<char16_t, 64>;

    template <typename Text> static std::optional<Value> read(Text text)
    {
        TextCursor<Text> cursor(text);
        std::optional<Sha256Digest> digest = readDigest(cursor);
        if (!digest || !cursor.atEnd())
            return std::nullopt;
        return digest;
    }
    static QStringView spell(const Value &digest, TextBuffer &buffer);
    static std::size_t hash(const Value &digest, std::size_t seed);
};

// The SHA-256 of a representation's bytes as the history records it: 64 lower-case hexadecimal
// digits, held as the 32 bytes they spell (a manifest may hold any other text, kept as it was).
using ContentHash = SpelledText<DigestSpelling>;

// The digest of bytes.
inline ContentHash contentHashOf(QByteArrayView bytes)
{
    return ContentHash(Sha256::digest(bytes));
}

} // namespace pellora
