#include "backup/Base64Text.h"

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

QByteArray base64JsonStringToken(QByteArrayView bytes)
{
    const qsizetype encodedLength = (bytes.size() + 2) / 3 * 4;
    // Room for the worst case (every character a slash): pages that stay untouched cost
    // nothing, and the spare capacity is dropped when the token is copied into the document.
    QByteArray token(2 * encodedLength + 2, Qt::Uninitialized);
    char *out = token.data();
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
    token.truncate(out - token.constData());
    return token;
}

std::optional<QByteArray> decodeStrictBase64(std::string_view text)
{
    const std::size_t length = text.size();
    if (length % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (length > 0 && text[length - 1] == '=')
        padding = text[length - 2] == '=' ? 2 : 1;
    QByteArray bytes(qsizetype(length / 4 * 3 - padding), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t whole = padding > 0 ? length - 4 : length;
    for (std::size_t index = 0; index < whole; index += 4) {
        const std::uint32_t a = sixBits[in[index]], b = sixBits[in[index + 1]],
                            c = sixBits[in[index + 2]], d = sixBits[in[index + 3]];
        if ((a | b | c | d) & 0x80)
            return std::nullopt;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        *out++ = static_cast<unsigned char>(group >> 16);
        *out++ = static_cast<unsigned char>(group >> 8);
        *out++ = static_cast<unsigned char>(group);
    }
    if (padding > 0) {
        const std::uint32_t a = sixBits[in[whole]], b = sixBits[in[whole + 1]];
        const std::uint32_t c = padding == 1 ? sixBits[in[whole + 2]] : 0;
        if ((a | b | c) & 0x80)
            return std::nullopt;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6);
        *out++ = static_cast<unsigned char>(group >> 16);
        if (padding == 1)
            *out++ = static_cast<unsigned char>(group >> 8);
    }
    return bytes;
}

} // namespace pellora
