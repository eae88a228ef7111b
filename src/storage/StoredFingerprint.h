#pragma once

#include "model/ContentHash.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace pellora {

// A clip's duplicate fingerprint as the manifest records it. Nearly every clip has one payload
// item of text, a picture or files, fingerprinted "0[<text|image|file>:<byte count>:<digest>]":
// such a text is held as the kind, the count and the digest's 32 bytes and spelt again when
// asked for; any other text is held as it was. Either way it writes back, hashes and compares
// as the same text.
class StoredFingerprint {
public:
    // Room for the longest text of the one-item form.
    using TextBuffer = std::array<char16_t, 112>;

    // The empty text.
    StoredFingerprint() = default;
    // Any text, as a manifest or ClipboardItem::duplicateFingerprint gives it.
    StoredFingerprint(const QString &text);
    // The same from the UTF-8 of a text.
    static StoredFingerprint fromUtf8(std::string_view utf8);

    QString toString() const;
    // The text, spelt into the caller's buffer for the one-item form: nothing is allocated.
    QStringView text(TextBuffer &buffer) const;
    bool startsWith(QStringView prefix) const;

    friend bool operator==(const StoredFingerprint &, const StoredFingerprint &) = default;

private:
    struct OneItem {
        Sha256Digest digest;
        std::uint64_t byteCount = 0;
        std::uint8_t kind = 0;
        friend bool operator==(const OneItem &, const OneItem &) = default;
    };
    explicit StoredFingerprint(OneItem item) : m_form(item) {}
    template <typename Text> static std::optional<OneItem> oneItemSpelledBy(Text text);

    friend std::size_t qHash(const StoredFingerprint &fingerprint, std::size_t seed) noexcept;

    std::variant<QString, OneItem> m_form;
};

std::size_t qHash(const StoredFingerprint &fingerprint, std::size_t seed = 0) noexcept;

} // namespace pellora
