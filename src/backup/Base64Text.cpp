#include "backup/Base64Text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pellora {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of each character, 0xFF for characters outside the alphabet.
constexpr std::array<std::uint8_t, 256> decodingTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(0xFF);
    for (int index = 0; index < 64; ++index)
        table[static_cast<unsigned char>(alphabet[index])] = std::uint8_t(index);
    return table;
}

constexpr std::array<std::uint8_t, 256> sixBits = decodingTable();

// Writes one Base64 character, "/" as the two characters "\/".
inline char *put(char *out, std::uint32_t sextet)
{
    const char character = alphabet[sextet & 0x3F];
    if (character == '/')
        *out++ = '\\';
    *out++ = character;
    return out;
}

} // namespace

qsizetype base64JsonTextCapacity(qsizetype byteCount)
{
    const qsizetype encoded = (byteCount + 2) / 3 * 4;
    return encoded + encoded / 32 + 2;
}

QByteArray base64JsonStringToken(QByteArrayView bytes)
{
    QByteArray token;
    appendBase64JsonStringToken(token, bytes);
    return token;
}

void appendBase64JsonStringToken(QByteArray &output, QByteArrayView bytes)
{
    const qsizetype start = output.size();
    const qsizetype encodedLength = (bytes.size() + 2) / 3 * 4;
    // Room for the worst case (every character a slash). The new bytes are not initialised
    // and the pages beyond what is written are never touched, so the spare room costs nothing.
    output.resize(start + 2 * encodedLength + 2);
    char *out = output.data() + start;
    *out++ = '"';
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype whole = bytes.size() - bytes.size() % 3;
    for (qsizetype index = 0; index < whole; index += 3) {
        const std::uint32_t group =
            (std::uint32_t(in[index]) << 16) | (std::uint32_t(in[index + 1]) << 8) | in[index + 2];
        out = put(out, group >> 18);
        out = put(out, group >> 12);
        out = put(out, group >> 6);
        out = put(out, group);
    }
    const qsizetype rest = bytes.size() - whole;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(in[whole]) << 16;
        if (rest == 2)
            group |= std::uint32_t(in[whole + 1]) << 8;
        out = put(out, group >> 18);
        out = put(out, group >> 12);
        if (rest == 2)
            out = put(out, group >> 6);
        else
            *out++ = '=';
        *out++ = '=';
    }
    *out++ = '"';
    output.truncate(out - output.constData());
}

namespace {

// Decodes text of length characters once every "\/" counts as "/" (when Escaped), with
// padding "=" at its end.
template <bool Escaped>
std::optional<QByteArray> decodeStrict(std::string_view text, std::size_t length)
{
    if (length % 4 != 0)
        return std::nullopt;
    // The last character is never part of an escape, and neither is the one before a final "=".
    std::size_t padding = 0;
    if (length > 0 && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    QByteArray bytes(qsizetype(length / 4 * 3 - padding), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = in + text.size();
    bool valid = true;
    const auto next = [&]() -> std::uint32_t {
        unsigned char character = *in++;
        if constexpr (Escaped) {
            if (character == '\\') {
                if (in == end || *in != '/') {
                    valid = false;
                    return 0xFF;
                }
                character = *in++;
            }
        }
        return sixBits[character];
    };
    const std::size_t wholeGroups = (padding > 0 ? length - 4 : length) / 4;
    for (std::size_t group = 0; group < wholeGroups; ++group) {
        const std::uint32_t a = next(), b = next(), c = next(), d = next();
        if ((a | b | c | d) & 0x80)
            return std::nullopt;
        const std::uint32_t bits = (a << 18) | (b << 12) | (c << 6) | d;
        *out++ = static_cast<unsigned char>(bits >> 16);
        *out++ = static_cast<unsigned char>(bits >> 8);
        *out++ = static_cast<unsigned char>(bits);
    }
    if (padding > 0) {
        const std::uint32_t a = next(), b = next();
        const std::uint32_t c = padding == 1 ? next() : 0;
        if ((a | b | c) & 0x80)
            return std::nullopt;
        const std::uint32_t bits = (a << 18) | (b << 12) | (c << 6);
        *out++ = static_cast<unsigned char>(bits >> 16);
        if (padding == 1)
            *out++ = static_cast<unsigned char>(bits >> 8);
    }
    if (!valid)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(std::string_view text)
{
    return decodeStrict<false>(text, text.size());
}

std::optional<QByteArray> decodeStrictBase64JsonText(std::string_view rawText)
{
    const auto escapes = std::size_t(std::count(rawText.begin(), rawText.end(), '\\'));
    if (escapes == 0)
        return decodeStrictBase64(rawText);
    return decodeStrict<true>(rawText, rawText.size() - escapes);
}

} // namespace pellora
