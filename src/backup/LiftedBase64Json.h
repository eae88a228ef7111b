#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>
#include <string>

namespace pellora {

// A backup document whose long Base64 strings are taken out before the JSON layer parses it.
//
// A backup near its size limit is a few megabytes of structure around Base64 strings of up
// to well over a gigabyte. Parsed as a whole, every such string would be lexed byte by byte
// and copied into the value tree. Instead, one quick scan replaces each long string made only
// of Base64 characters (and "\/") that is the value of a "data" or "payload" member (the
// format's only byte members) by a short reference; the JSON layer parses what is left,
// and the Base64 members are decoded straight from the original bytes. A reference carries a
// random key drawn for this document, so no text of the file can pose as one. The document's
// structure and validity stay the JSON layer's to judge: a string is only ever replaced by
// another string.
class LiftedBase64Json {
public:
    // Values whose text between the quotes is longer than this are taken out.
    static constexpr qsizetype defaultThreshold = 1024;

    // Scans json, which must outlive the result.
    explicit LiftedBase64Json(QByteArrayView json, qsizetype threshold = defaultThreshold);

    // The document with the long Base64 strings replaced by references (the document itself
    // when it has none).
    QByteArrayView reducedJson() const { return m_lifted.isEmpty() ? m_original : m_reduced; }
    qsizetype liftedCount() const { return m_lifted.size(); }

    // The bytes of a Base64 member as the parsed document holds it: decoded from the original
    // text when it is a reference, otherwise from the text itself (standard alphabet, padded).
    // None when the text is not such Base64.
    std::optional<QByteArray> decodeBase64(const std::string &text) const;

private:
    QByteArrayView m_original;
    QByteArray m_reduced;
    QList<QByteArrayView> m_lifted;
    std::string m_referencePrefix; // "\0" + random key + ":", as the parsed document holds it
};

} // namespace pellora
