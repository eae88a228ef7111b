#include "platform/rtf/CodePageDecoder.h"

#include <QByteArray>
#include <QList>
#include <climits>
#include <unicode/ucnv.h>

namespace pellora::rtf {
namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void CodePageDecoder::ConverterCloser::operator()(UConverter *converter) const
{
    ucnv_close(converter);
}

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

CodePageDecoder::Converter CodePageDecoder::open(int codePage)
{
    QList<QByteArray> names;
    if (codePage == 65001)
        names << "UTF-8";
    else if (codePage == 10000)
        names << "macintosh";
    names << "windows-" + QByteArray::number(codePage) << "cp" + QByteArray::number(codePage)
          << "ibm-" + QByteArray::number(codePage);
    for (const QByteArray &name : names) {
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(name.constData(), &status));
        if (U_SUCCESS(status) && converter)
            return converter;
    }
    return nullptr;
}

UConverter *CodePageDecoder::converterFor(int codePage)
{
    auto found = m_converters.find(codePage);
    if (found == m_converters.end()) {
        Converter converter = open(codePage);
        if (!converter && codePage != windowsLatin1)
            return converterFor(windowsLatin1);
        found = m_converters.emplace(codePage, std::move(converter)).first;
    }
    return found->second.get();
}

void CodePageDecoder::decode(QByteArrayView bytes, int codePage, QString &out)
{
    if (bytes.isEmpty())
        return;
    if (isAscii(bytes)) { // every code page an RTF document names is ASCII below 0x80
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    UConverter *converter = converterFor(codePage);
    if (!converter || bytes.size() > INT_MAX / 4) {
        out.append(QString::fromLatin1(bytes));
        return;
    }
    const auto length = static_cast<int32_t>(bytes.size());
    QString decoded(2 * length, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t produced = ucnv_toUChars(converter, reinterpret_cast<UChar *>(decoded.data()),
                                     int32_t(decoded.size()), bytes.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        decoded.resize(produced);
        status = U_ZERO_ERROR;
        produced = ucnv_toUChars(converter, reinterpret_cast<UChar *>(decoded.data()),
                                 int32_t(decoded.size()), bytes.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        out.append(QString::fromLatin1(bytes));
        return;
    }
    decoded.truncate(produced);
    out.append(decoded);
}

int CodePageDecoder::codePageForCharacterSet(int characterSet)
{
    switch (characterSet) {
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

} // namespace pellora::rtf
