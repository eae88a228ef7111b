#include "backup/LiftedBase64Json.h"

#include "backup/Base64Text.h"

#include <QRandomGenerator>

#include <charconv>
#include <cstring>

namespace pellora {

namespace {

bool isBase64TextCharacter(unsigned char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '+' || character == '/' ||
           character == '=';
}

// The end of the string whose text starts at begin (the position of its closing quote), or
// -1 when it is not closed; onlyBase64 tells whether the text is Base64 characters and "\/".
qsizetype endOfString(QByteArrayView json, qsizetype begin, bool &onlyBase64)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(json.data());
    onlyBase64 = true;
    qsizetype index = begin;
    while (index < json.size()) {
        const unsigned char character = bytes[index];
        if (character == '"')
            return index;
        if (character == '\\') {
            if (index + 1 >= json.size())
                return -1;
            if (bytes[index + 1] != '/')
                onlyBase64 = false;
            index += 2;
            continue;
        }
        if (!isBase64TextCharacter(character))
            onlyBase64 = false;
        ++index;
    }
    return -1;
}

qsizetype skippingWhiteSpace(QByteArrayView json, qsizetype index)
{
    while (index < json.size() && (json[index] == ' ' || json[index] == '\t' ||
                                   json[index] == '\n' || json[index] == '\r'))
        ++index;
    return index;
}

} // namespace

LiftedBase64Json::LiftedBase64Json(QByteArrayView json, qsizetype threshold)
    : m_original(json)
{
    const QByteArray key = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m_referencePrefix = std::string(1, '\0') + key.toStdString() + ':';
    const QByteArray writtenPrefix = "\"\\u0000" + key + ':';

    qsizetype copiedUpTo = 0;
    qsizetype index = 0;
    // Where the value of the last "data" or "payload" member starts (after its colon and any
    // white space): only a string found right there is taken out.
    qsizetype base64ValueStart = -1;
    while (index < json.size()) {
        const void *quote = std::memchr(json.data() + index, '"', std::size_t(json.size() - index));
        if (!quote)
            break;
        const qsizetype begin = static_cast<const char *>(quote) - json.data() + 1;
        bool onlyBase64 = false;
        const qsizetype end = endOfString(json, begin, onlyBase64);
        if (end < 0)
            break; // not closed: left for the parser to refuse
        index = end + 1;
        const qsizetype afterString = skippingWhiteSpace(json, index);
        if (afterString < json.size() && json[afterString] == ':') {
            const QByteArrayView name = json.sliced(begin, end - begin);
            base64ValueStart = name == "data" || name == "payload"
                                   ? skippingWhiteSpace(json, afterString + 1)
                                   : -1;
            continue;
        }
        if (begin - 1 == base64ValueStart && onlyBase64 && end - begin > threshold) {
            m_reduced.append(json.sliced(copiedUpTo, begin - 1 - copiedUpTo));
            m_reduced.append(writtenPrefix);
            m_reduced.append(QByteArray::number(m_lifted.size()));
            m_reduced.append('"');
            m_lifted.append(json.sliced(begin, end - begin));
            copiedUpTo = end + 1;
        }
    }
    if (!m_lifted.isEmpty())
        m_reduced.append(json.sliced(copiedUpTo));
}

std::optional<QByteArray> LiftedBase64Json::decodeBase64(const std::string &text) const
{
    if (text.size() > m_referencePrefix.size() && text.starts_with(m_referencePrefix)) {
        const char *first = text.data() + m_referencePrefix.size();
        const char *last = text.data() + text.size();
        qsizetype index = -1;
        const auto [end, error] = std::from_chars(first, last, index);
        if (error == std::errc() && end == last && index >= 0 && index < m_lifted.size()) {
            const QByteArrayView raw = m_lifted.at(index);
            return decodeStrictBase64JsonText(
                std::string_view(raw.data(), std::size_t(raw.size())));
        }
    }
    return decodeStrictBase64(text);
}

} // namespace pellora
