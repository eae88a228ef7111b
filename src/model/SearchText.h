#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace pellora {

// A clip's search text, held in one byte a character when every character is at most U+00FF
// (Latin-1, as nearly every text is) and in UTF-16 otherwise. Every clip's search text stays
// in memory for searching, and that of a large copy is as long as the copy: in UTF-16 alone a
// history of large texts would take twice what the texts hold. Which form a text takes follows
// from its characters alone, so equal texts are held alike. Copies share the bytes.
class SearchText {
public:
    SearchText() = default;
    // A search text is a text: any QString converts, in the form its characters allow.
    SearchText(const QString &text);
    explicit SearchText(QStringView text);
    // The text of UTF-8 bytes, a leading U+FEFF kept as a character. ASCII bytes are held as
    // they are, without a copy.
    static SearchText fromUtf8(QByteArray bytes);

    // Whether the text is held as Latin-1: latin1() gives it, else utf16() does.
    bool isLatin1() const { return m_isLatin1; }
    QLatin1StringView latin1() const;
    QStringView utf16() const;
    // Whether every code unit is a user-perceived character of its own
    // (isOneCodeUnitPerCharacter), found once when the text is made.
    bool isOneCodeUnitPerCharacter() const { return m_isOneCodeUnitPerCharacter; }

    // The length in UTF-16 code units (in characters for a Latin-1 text).
    qsizetype size() const { return m_isLatin1 ? m_units.size() : m_units.size() / 2; }
    bool isEmpty() const { return m_units.isEmpty(); }
    // The bytes held, in either form: for fetching them ahead of a search.
    QByteArrayView heldBytes() const { return m_units; }

    QString toString() const;
    QByteArray toUtf8() const;
    // The length of toUtf8(), counted without encoding.
    std::int64_t utf8ByteCount() const;
    // Whether the UTF-8 form gives the text back whole (no unpaired surrogate).
    bool isValidUtf16() const;

    friend bool operator==(const SearchText &a, const SearchText &b)
    {
        return a.m_isLatin1 == b.m_isLatin1 && a.m_units == b.m_units;
    }
    friend bool operator==(const SearchText &a, QStringView b);
    friend bool operator==(const SearchText &a, const QString &b) { return a == QStringView(b); }

private:
    // Latin-1 bytes, or the UTF-16 code units in native byte order.
    QByteArray m_units;
    bool m_isLatin1 = true;
    bool m_isOneCodeUnitPerCharacter = true;
};

} // namespace pellora
