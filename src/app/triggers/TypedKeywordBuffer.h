#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <array>
#include <optional>

namespace pellora {

// The characters typed since the last word ended, kept to look up a snippet keyword. It holds
// what the user types into other applications, the most sensitive data the program sees: it
// lives in memory only, holds at most the last maximumLength user-perceived characters and is
// never logged or stored. Its characters stay in one fixed block that is never reallocated:
// characters it drops, takes back or forgets are overwritten where they were, so no copy of
// them is left in memory it gives up.
class TypedKeywordBuffer {
public:
    static constexpr qsizetype maximumLength = 64;
    // Room for maximumLength characters of most scripts (emoji with modifiers and combining
    // marks included); a longer run of characters keeps its end.
    static constexpr qsizetype capacity = 8 * maximumLength;

    // A word ended by whitespace: the word and how many whitespace characters ended it. The
    // word's characters are overwritten when it goes (unless a copy of it is still shared).
    struct EndedWord {
        QString keyword;
        qsizetype endingLength = 0;

        EndedWord(QString word, qsizetype ending);
        ~EndedWord();
        EndedWord(const EndedWord &) = default;
        EndedWord &operator=(const EndedWord &) = default;
    };

    TypedKeywordBuffer() = default;
    ~TypedKeywordBuffer() { clear(); }
    TypedKeywordBuffer(const TypedKeywordBuffer &) = delete;
    TypedKeywordBuffer &operator=(const TypedKeywordBuffer &) = delete;

    // One key press of another application, by the characters it types (modifiers aside).
    // Delete backward takes back the last character; other keys that type nothing change
    // nothing; a control character (Escape...) forgets the word; whitespace ends the word,
    // which is given back (also when empty) and forgotten; anything else is appended.
    std::optional<EndedWord> type(bool isDeleteBackward, const QString &text);
    // Forgets everything typed, overwriting the characters.
    void clear();

    bool isEmpty() const { return m_size == 0; }
    qsizetype length() const;
    // The whole block, kept characters and spare room alike: what a test of the wiping reads.
    QStringView storage() const { return QStringView(m_units.data(), capacity); }

private:
    QStringView text() const { return QStringView(m_units.data(), m_size); }
    void append(QStringView characters);
    // Drops the first count code units, moving the rest to the front.
    void dropFront(qsizetype count);
    // Overwrites the code units from `from` to the end of the kept text and forgets them.
    void truncate(qsizetype from);
    void keepLastCharacters();

    std::array<char16_t, capacity> m_units{};
    qsizetype m_size = 0;
};

// Overwrites a text's characters where they are stored, when no other copy shares them, and
// empties it.
void wipeText(QString &text);

// Whether a key's text ends a word: whitespace only (space, tab, return...), and not empty.
bool endsWord(const QString &text);

// Whether the text holds a control character (general categories Cc and Cf).
bool containsControlCharacter(const QString &text);

} // namespace pellora
