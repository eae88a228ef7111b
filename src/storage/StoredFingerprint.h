#pragma once

#include "model/ContentHash.h"
#include "model/SpelledText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pellora {

// The fingerprint of one payload item of text, a picture or files:
// "0[<text|image|file>:<byte count>:<digest>]", the count as QString::number writes a count of
// 0 or more, the digest in lower case.
struct OneItemFingerprintSpelling {
    struct Value {
        Sha256Digest digest;
        std::uint64_t byteCount = 0;
        std::uint8_t kind = 0;
        friend bool operator==(const Value &, const Value &) = default;
    };
    // Room for the longest spelling.
    using TextBuffer = std::array<char16_t, 112>;

    template <typename Text> static std::optional<Value> read(Text text);
    static QStringView spell(const Value &fingerprint, TextBuffer &buffer);
    static std::size_t hash(const Value &fingerprint, std::size_t seed);
};

// A clip's duplicate fingerprint as the manifest records it. Nearly every clip has one payload
// item, whose fingerprint is held as its kind, count and digest; any other text (several items,
// an edited text's, one of an earlier form) is held as it was.
using StoredFingerprint = SpelledText<OneItemFingerprintSpelling>;

} // namespace pellora
