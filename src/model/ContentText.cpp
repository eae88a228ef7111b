#include "model/ContentText.h"

#include "model/ClipboardDataError.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/rtf/Rtf.h"
#include "platform/text/Text.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace pellora {

namespace {

// ---------------------------------------------------------------------------------------------
// HTML to text. The rules are those of two regular expressions,
//   (?is)<(script|style)[^>]*>.*?</\1>   and then   (?s)<[^>]+>
// each match replaced by one space, followed by the entity table. They are carried out here
// by direct scanning so that the time stays linear in the input, whatever it holds (a
// backtracking engine takes quadratic time on many unclosed script tags).

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// Whether text at position holds word (lower-case ASCII), comparing ASCII letters without
// regard to case.
bool hasWordAt(QStringView text, qsizetype position, QStringView word)
{
    if (position < 0 || position + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[position + i].unicode()) != word[i].unicode())
            return false;
    }
    return true;
}

// The start of every occurrence of word in text, in order.
std::vector<qsizetype> occurrencesOf(QStringView text, QStringView word)
{
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        if (text[i] == word[0] && hasWordAt(text, i, word))
            positions.push_back(i);
    }
    return positions;
}

// The next position at or after from in a sorted list; -1 when there is none.
qsizetype firstAtOrAfter(const std::vector<qsizetype> &positions, qsizetype from)
{
    const auto found = std::lower_bound(positions.begin(), positions.end(), from);
    return found == positions.end() ? -1 : *found;
}

QString removingScriptAndStyleElements(QStringView text)
{
    struct Element {
        QStringView name;
        std::vector<qsizetype> closingTags;
        qsizetype closingTagLength;
    };
    std::array<Element, 2> elements = {{
        {u"script", occurrencesOf(text, u"</script>"), 9},
        {u"style", occurrencesOf(text, u"</style>"), 8},
    }};
    if (elements[0].closingTags.empty() && elements[1].closingTags.empty())
        return text.toString();

    QString result;
    result.reserve(text.size());
    // The first ">" at or after each position is found by one forward scan.
    qsizetype nextGreaterThan = -1;
    qsizetype copiedUpTo = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        if (text[position] != u'<') {
            ++position;
            continue;
        }
        qsizetype matchEnd = -1;
        for (const Element &element : elements) {
            const qsizetype nameEnd = position + 1 + element.name.size();
            if (!hasWordAt(text, position + 1, element.name))
                continue;
            if (nextGreaterThan < nameEnd) {
                nextGreaterThan = text.indexOf(u'>', nameEnd);
                if (nextGreaterThan < 0)
                    nextGreaterThan = text.size();
            }
            if (nextGreaterThan < text.size()) {
                const qsizetype closing = firstAtOrAfter(element.closingTags, nextGreaterThan + 1);
                if (closing >= 0)
                    matchEnd = closing + element.closingTagLength;
            }
            break; // "script" and "style" never both match at one position
        }
        if (matchEnd < 0) {
            ++position;
            continue;
        }
        result += text.sliced(copiedUpTo, position - copiedUpTo);
        result += u' ';
        copiedUpTo = position = matchEnd;
    }
    result += text.sliced(copiedUpTo);
    return result;
}

QString replacingTagsWithSpaces(QStringView text)
{
    QString result;
    result.reserve(text.size());
    qsizetype copiedUpTo = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        if (text[position] != u'<' || position + 1 >= text.size() || text[position + 1] == u'>') {
            ++position;
            continue;
        }
        const qsizetype end = text.indexOf(u'>', position + 1);
        if (end < 0)
            break; // no tag can close any more
        result += text.sliced(copiedUpTo, position - copiedUpTo);
        result += u' ';
        copiedUpTo = position = end + 1;
    }
    result += text.sliced(copiedUpTo);
    return result;
}

// One pass from left to right, so a replacement never forms a new entity with the text after
// it: "&amp;lt;" gives "&lt;", not "<".
QString decodingEntities(QStringView text)
{
    static const std::array<std::pair<QStringView, QStringView>, 8> entities = {{
        {u"&nbsp;", u" "},
        {u"&#160;", u" "},
        {u"&amp;", u"&"},
        {u"&lt;", u"<"},
        {u"&gt;", u">"},
        {u"&quot;", u"\""},
        {u"&#39;", u"'"},
        {u"&apos;", u"'"},
    }};
    QString result;
    result.reserve(text.size());
    qsizetype copiedUpTo = 0;
    for (qsizetype position = text.indexOf(u'&'); position >= 0;) {
        qsizetype next = position + 1;
        for (const auto &[entity, replacement] : entities) {
            if (hasWordAt(text, position, entity)) {
                result += text.sliced(copiedUpTo, position - copiedUpTo);
                result += replacement;
                copiedUpTo = next = position + entity.size();
                break;
            }
        }
        position = text.indexOf(u'&', next);
    }
    result += text.sliced(copiedUpTo);
    return result;
}

// The bytes of the first representation of a type; none when there is none or its bytes
// cannot be loaded.
std::optional<QByteArray> firstLoadableBytes(const ClipboardPayloadItem &item, const QString &type)
{
    for (const ClipboardRepresentation &representation : item.representations) {
        if (representation.type != type)
            continue;
        try {
            return representation.loadData();
        } catch (const ClipboardDataError &) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

const QStringList &imagePasteboardTypes()
{
    static const QStringList types = {
        PasteboardType::png,  PasteboardType::tiff, PasteboardType::jpeg, PasteboardType::heic,
        PasteboardType::heif, PasteboardType::gif,  PasteboardType::webp,
    };
    return types;
}

bool isImagePasteboardType(const QString &type)
{
    return imagePasteboardTypes().contains(type, Qt::CaseSensitive);
}

QByteArray imageFormatOfPasteboardType(const QString &type)
{
    static const QList<std::pair<QString, QByteArray>> formats = {
        {PasteboardType::png, "png"},   {PasteboardType::tiff, "tiff"},
        {PasteboardType::jpeg, "jpeg"}, {PasteboardType::heic, "heic"},
        {PasteboardType::heif, "heif"}, {PasteboardType::gif, "gif"},
        {PasteboardType::webp, "webp"},
    };
    for (const auto &[imageType, format] : formats) {
        if (imageType == type)
            return format;
    }
    return {};
}

std::optional<QString> rtfDocumentText(QByteArrayView bytes)
{
    return rtf::rtfPlainText(bytes);
}

std::optional<QString> htmlPlainText(QByteArrayView bytes)
{
    std::optional<QString> decoded = text::decodeUtf8Strict(bytes);
    if (!decoded)
        decoded = text::decodeUtf16(bytes);
    if (!decoded)
        return std::nullopt;
    const QString withoutElements = removingScriptAndStyleElements(*decoded);
    return decodingEntities(replacingTagsWithSpaces(withoutElements));
}

std::optional<QString> payloadPlainText(const ClipboardPayloadItem &item)
{
    if (const auto bytes = firstLoadableBytes(item, PasteboardType::string)) {
        if (auto text = text::decodeUtf8Strict(*bytes))
            return text;
    }
    if (const auto bytes = firstLoadableBytes(item, PasteboardType::rtf)) {
        if (auto text = rtfDocumentText(*bytes))
            return text;
    }
    if (const auto bytes = firstLoadableBytes(item, PasteboardType::html))
        return htmlPlainText(*bytes);
    return std::nullopt;
}

} // namespace pellora
