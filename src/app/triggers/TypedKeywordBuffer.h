#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace pellora {

// The characters typed since the last word ended, kept to look up a snippet keyword. It holds
// what the user types into other applications, the most sensitive data the program sees: it
// lives in memory only, holds at most the last maximumLength user-perceived characters, is
// wiped when cleared and is never logged or stored.
class TypedKeywordBuffer {
public:
    static constexpr qsizetype maximumLength = 64;

    // A word ended by whitespace: the word and how many whitespace characters ended it.
    struct EndedWord {
        QString keyword;
        qsizetype endingLength = 0;
    };

    // Room for a full word of most scripts, so typing rarely moves the characters.
    TypedKeywordBuffer() { m_text.reserve(4 * maximumLength); }
    ~TypedKeywordBuffer() { clear(); }
    TypedKeywordBuffer(const TypedKeywordBuffer &) = delete;
    TypedKeywordBuffer &operator=(const TypedKeywordBuffer &) = delete;

    // One key press of another application, by the characters it types (modifiers aside).
    // Delete backward takes back the last character; other keys that type nothing change
    // nothing; a control character (Escape...) forgets the word; whitespace ends the word,
    // which is given back (also when empty) and forgotten; anything else is appended.
    std::optional<EndedWord> type(bool isDeleteBackward, const QString &text);
    // Forgets everything typed, overwriting the characters first.
    void clear();

    bool isEmpty() const { return m_text.isEmpty(); }
    qsizetype length() const;

private:
    void keepLastCharacters();

    QString m_text;
};

// Whether a key's text ends a word: whitespace only (space, tab, return...), and not empty.
bool endsWord(const QString &text);

// Whether the text holds a control character (general categories Cc and Cf).
bool containsControlCharacter(const QString &text);

} // namespace pellora
