#include "app/triggers/TypedKeywordBuffer.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cstring>

namespace pellora {

namespace {

// Overwrites code units so that the compiler cannot leave the write out as a dead store.
void overwrite(char16_t *units, qsizetype count)
{
    volatile char16_t *unit = units;
    for (qsizetype i = 0; i < count; ++i)
        unit[i] = 0;
}

} // namespace

void wipeText(QString &text)
{
    // A shared copy would detach on the write and leave the shared characters as they are.
    if (text.isDetached() && !text.isEmpty())
        overwrite(reinterpret_cast<char16_t *>(text.data()), text.size());
    text.clear();
}

TypedKeywordBuffer::EndedWord::EndedWord(QString word, qsizetype ending)
    : keyword(std::move(word))
    , endingLength(ending)
{
}

TypedKeywordBuffer::EndedWord::~EndedWord()
{
    wipeText(keyword);
}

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
        const std::vector<QStringView> characters = text::graphemeClusters(this->text());
        if (!characters.empty())
            truncate(m_size - characters.back().size());
        return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    if (!endsWord(text)) {
        if (containsControlCharacter(text)) {
            clear();
            return std::nullopt;
        }
        append(text);
        keepLastCharacters();
        return std::nullopt;
    }
    std::optional<EndedWord> ended(std::in_place, this->text().toString(),
                                   text::graphemeCount(text));
    clear();
    return ended;
}

void TypedKeywordBuffer::clear()
{
    truncate(0);
}

qsizetype TypedKeywordBuffer::length() const
{
    return text::graphemeCount(text());
}

void TypedKeywordBuffer::append(QStringView characters)
{
    // A run longer than the whole block keeps its end.
    if (characters.size() > capacity)
        characters = characters.last(capacity);
    const qsizetype room = capacity - m_size;
    if (characters.size() > room) {
        // Whole characters go from the front until the new ones fit.
        const std::vector<QStringView> kept = text::graphemeClusters(text());
        qsizetype dropped = 0;
        for (const QStringView character : kept) {
            if (room + dropped >= characters.size())
                break;
            dropped += character.size();
        }
        dropFront(dropped);
    }
    std::copy(characters.utf16(), characters.utf16() + characters.size(), m_units.data() + m_size);
    m_size += characters.size();
}

void TypedKeywordBuffer::dropFront(qsizetype count)
{
    if (count <= 0)
        return;
    std::memmove(m_units.data(), m_units.data() + count, size_t(m_size - count) * sizeof(char16_t));
    // The tail still holds the last characters twice: the copy past the new end goes.
    const qsizetype newSize = m_size - count;
    overwrite(m_units.data() + newSize, count);
    m_size = newSize;
}

void TypedKeywordBuffer::truncate(qsizetype from)
{
    overwrite(m_units.data() + from, m_size - from);
    m_size = from;
}

void TypedKeywordBuffer::keepLastCharacters()
{
    const std::vector<QStringView> characters = text::graphemeClusters(text());
    const qsizetype excess = qsizetype(characters.size()) - maximumLength;
    if (excess <= 0)
        return;
    qsizetype dropped = 0;
    for (qsizetype i = 0; i < excess; ++i)
        dropped += characters[size_t(i)].size();
    dropFront(dropped);
}

} // namespace pellora
