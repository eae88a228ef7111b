#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <unordered_map>

struct UConverter;

namespace pellora::rtf {

// Decodes byte runs of Windows (and a few Mac and DOS) code pages, as RTF documents number
// them, into text. Converters are opened on first use and kept for the decoder's lifetime.
// An unknown code page decodes as Windows-1252.
class CodePageDecoder {
public:
    static constexpr int windowsLatin1 = 1252;

    CodePageDecoder();
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // Appends the text of bytes in the given code page to out.
    void decode(QByteArrayView bytes, int codePage, QString &out);

    // The code page of an RTF font character set ("\fcharsetN"), or 0 when the character set
    // means the document's own code page.
    static int codePageForCharacterSet(int characterSet);

private:
    struct ConverterCloser {
        void operator()(UConverter *converter) const;
    };
    using Converter = std::unique_ptr<UConverter, ConverterCloser>;

    UConverter *converterFor(int codePage);
    static Converter open(int codePage);

    std::unordered_map<int, Converter> m_converters;
};

} // namespace pellora::rtf
