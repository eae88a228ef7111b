#include "app/triggers/TypedKeywordBuffer.h"

#include "platform/text/Text.h"

#include <QStringView>
#include <algorithm>

namespace pellora {

namespace {

// Overwrites a text's characters where they are stored and keeps the storage, so typed text
// leaves no copy in freed memory (a copy shared with a caller detaches first and is the
// caller's).
void wipe(QString &text)
{
    text.fill(QChar(u'\0'));
    text.truncate(0);
}

} // namespace

bool endsWord(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    const auto isWhiteSpace = [](uint codePoint) {
        return text::isWhiteSpace(char32_t(codePoint));
    };
    return !codePoints.isEmpty()
           && std::all_of(codePoints.cbegin(), codePoints.cend(), isWhiteSpace);
}

bool containsControlCharacter(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const QChar::Category category = QChar::category(codePoint);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

std::optional<TypedKeywordBuffer::EndedWord> TypedKeywordBuffer::type(bool isDeleteBackward,
                                                                      const QString &text)
{
    if (isDeleteBackward) {
        const std::vector<QStringView> characters = text::graphemeClusters(m_text);
        if (!characters.empty()) {
            QString shorter = m_text.left(m_text.size() - characters.back().size());
            wipe(m_text);
            m_text = std::move(shorter);
        }
        return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    if (!endsWord(text)) {
        if (containsControlCharacter(text)) {
            clear();
            return std::nullopt;
        }
        m_text += text;
        keepLastCharacters();
        return std::nullopt;
    }
    EndedWord ended{m_text, text::graphemeCount(text)};
    clear();
    return ended;
}

void TypedKeywordBuffer::clear()
{
    wipe(m_text);
}

qsizetype TypedKeywordBuffer::length() const
{
    return text::graphemeCount(m_text);
}

void TypedKeywordBuffer::keepLastCharacters()
{
    const std::vector<QStringView> characters = text::graphemeClusters(m_text);
    const qsizetype excess = qsizetype(characters.size()) - maximumLength;
    if (excess <= 0)
        return;
    qsizetype dropped = 0;
    for (qsizetype i = 0; i < excess; ++i)
        dropped += characters[size_t(i)].size();
    QString kept = m_text.mid(dropped);
    wipe(m_text);
    m_text = std::move(kept);
}

} // namespace pellora
