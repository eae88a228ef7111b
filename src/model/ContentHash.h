#pragma once

#include "model/TextCursor.h"
#include "platform/crypto/Crypto.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <cstddef>
#include <string_view>
#include <variant>

namespace pellora {

// The SHA-256 of a representation's bytes as the history records it: 64 lower-case hexadecimal
// digits. Text of that form is held as the 32 bytes it spells and spelt again when asked for, so
// that thousands of clips do not each hold a 64-character text; any other text (a manifest may
// hold one) is kept as it was. Either way it writes back and compares as the same text.
class ContentHash {
public:
    // Room for the digits of a digest.
    using TextBuffer = std::array<char16_t, 64>;

    // The empty text.
    ContentHash() = default;
    // Any text, as a manifest or a caller gives it.
    ContentHash(const QString &text);
    explicit ContentHash(const Sha256Digest &digest) : m_form(digest) {}
    // The same from the UTF-8 of a text.
    static ContentHash fromUtf8(std::string_view utf8);
    // The digest of bytes.
    static ContentHash of(QByteArrayView bytes) { return ContentHash(Sha256::digest(bytes)); }

    QString toString() const;
    // The text, spelt into the caller's buffer for a digest: nothing is allocated.
    QStringView text(TextBuffer &buffer) const;

    friend bool operator==(const ContentHash &, const ContentHash &) = default;

private:
    friend std::size_t qHash(const ContentHash &hash, std::size_t seed) noexcept;

    std::variant<QString, Sha256Digest> m_form;
};

std::size_t qHash(const ContentHash &hash, std::size_t seed = 0) noexcept;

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

} // namespace pellora
