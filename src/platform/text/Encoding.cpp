#include "platform/text/Text.h"

namespace pellora::text {
namespace {

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when it is ill-formed (the
// table of well-formed byte sequences of the Unicode standard: no overlong forms, no
// surrogates, nothing above U+10FFFF, no truncation).
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto byteAt = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byteAt(i);
    const qsizetype remaining = bytes.size() - i;
    const auto continuation = [&](qsizetype offset, unsigned char low, unsigned char high) {
        if (offset >= remaining)
            return false;
        const unsigned char b = byteAt(i + offset);
        return b >= low && b <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) &&
                       continuation(3, 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

char16_t utf16UnitAt(QByteArrayView bytes, qsizetype at, bool bigEndian)
{
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    // Qt's decoder is exact on well-formed input and drops a leading byte order mark.
    return QString::fromUtf8(bytes);
}

std::optional<QString> decodeUtf16(QByteArrayView bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    bool bigEndian = true;
    qsizetype start = 0;
    if (bytes.size() >= 2) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (first == 0xFE && second == 0xFF) {
            start = 2;
        } else if (first == 0xFF && second == 0xFE) {
            bigEndian = false;
            start = 2;
        }
    }
    QString text;
    text.reserve((bytes.size() - start) / 2);
    for (qsizetype at = start; at < bytes.size(); at += 2) {
        const char16_t unit = utf16UnitAt(bytes, at, bigEndian);
        if (QChar::isLowSurrogate(unit))
            return std::nullopt;
        if (QChar::isHighSurrogate(unit)) {
            if (at + 3 >= bytes.size())
                return std::nullopt;
            const char16_t low = utf16UnitAt(bytes, at + 2, bigEndian);
            if (!QChar::isLowSurrogate(low))
                return std::nullopt;
            text.append(QChar(unit));
            text.append(QChar(low));
            at += 2;
            continue;
        }
        text.append(QChar(unit));
    }
    return text;
}

} // namespace pellora::text
