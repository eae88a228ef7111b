#include "model/SearchText.h"

#include "model/SearchNormalization.h"

#include <QStringDecoder>

#include <cstring>

namespace pellora {

namespace {

// Whether no byte has its top bit set, eight bytes at a time.
bool isAscii(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    std::uint64_t seen = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= std::uint8_t(data[i]);
    return (seen & 0x8080808080808080u) == 0;
}

bool fitsLatin1(QStringView text)
{
    const char16_t *units = text.utf16();
    char16_t seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        seen |= units[i];
    return seen <= 0xFF;
}

} // namespace

SearchText::SearchText(const QString &text)
    : SearchText(QStringView(text))
{
}

SearchText::SearchText(QStringView text)
    : m_isLatin1(fitsLatin1(text))
    , m_isOneCodeUnitPerCharacter(pellora::isOneCodeUnitPerCharacter(text))
{
    if (m_isLatin1) {
        m_units = text.toLatin1();
    } else {
        m_units = QByteArray(text.size() * qsizetype(sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(m_units.data(), text.utf16(), std::size_t(m_units.size()));
    }
}

SearchText SearchText::fromUtf8(QByteArray bytes)
{
    if (!isAscii(bytes)) {
        // Every character back, a leading U+FEFF included.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return SearchText(QString(decoder.decode(bytes)));
    }
    SearchText text;
    text.m_isOneCodeUnitPerCharacter = !bytes.contains('\r');
    text.m_units = std::move(bytes);
    return text;
}

QLatin1StringView SearchText::latin1() const
{
    Q_ASSERT(m_isLatin1);
    return QLatin1StringView(m_units.constData(), m_units.size());
}

QStringView SearchText::utf16() const
{
    Q_ASSERT(!m_isLatin1);
    // The bytes were allocated for these code units, so they are aligned for them.
    return QStringView(reinterpret_cast<const char16_t *>(m_units.constData()),
                       m_units.size() / qsizetype(sizeof(char16_t)));
}

QString SearchText::toString() const
{
    return m_isLatin1 ? QString(latin1()) : utf16().toString();
}

QByteArray SearchText::toUtf8() const
{
    if (m_isLatin1 && isAscii(m_units))
        return m_units;
    return m_isLatin1 ? QString(latin1()).toUtf8() : utf16().toUtf8();
}

std::int64_t SearchText::utf8ByteCount() const
{
    std::int64_t bytes = 0;
    if (m_isLatin1) {
        for (const char byte : m_units)
            bytes += std::uint8_t(byte) < 0x80 ? 1 : 2;
        return bytes;
    }
    for (const QChar character : utf16()) {
        const char16_t unit = character.unicode();
        // A surrogate pair is one character of four bytes: two for each half.
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : character.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

bool SearchText::isValidUtf16() const
{
    return m_isLatin1 || utf16().isValidUtf16();
}

bool operator==(const SearchText &a, QStringView b)
{
    return a.isLatin1() ? a.latin1() == b : a.utf16() == b;
}

} // namespace pellora
