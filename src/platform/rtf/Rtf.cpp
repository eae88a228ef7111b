#include "platform/rtf/Rtf.h"

#include "platform/rtf/CodePageDecoder.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pellora::rtf {
namespace {

// Limits that keep hostile documents cheap. Real documents nest a few dozen groups at most.
constexpr std::size_t maximumGroupDepth = 1000;
constexpr qsizetype maximumKeywordLength = 32;
constexpr int maximumFallbackLength = 64;
constexpr char16_t replacementCharacter = 0xFFFD;

// What the text of the current group is for.
enum class Destination {
    Text,        // shown: it goes to the output
    Skipped,     // metadata, pictures, headers and the like: read past
    FontTable,   // read only for the code pages of the fonts
    Object,      // an embedded object: only its "\result" is shown
    UnicodePair, // "\upr": the ANSI half is skipped, its "\ud" half is shown
};

struct GroupState {
    Destination destination = Destination::Text;
    int fallbackLength = 1; // "\ucN": characters that follow "\uN" for readers without Unicode
    int font = -1;
};

enum class Keyword {
    Paragraph,
    Tab,
    Cell,
    Row,
    Character,
    Unicode,
    FallbackLength,
    Binary,
    DocumentCodePage,
    AnsiCodePage,
    DefaultFont,
    Font,
    FontCharacterSet,
    FontCodePage,
    FontTable,
    SkippedDestination,
    Object,
    ObjectResult,
    UnicodePair,
    UnicodeHalf,
};

struct KeywordMeaning {
    Keyword keyword;
    char32_t value = 0; // the character of Character, the code page of DocumentCodePage
};

const std::unordered_map<std::string_view, KeywordMeaning> &keywords()
{
    static const std::unordered_map<std::string_view, KeywordMeaning> table = [] {
        std::unordered_map<std::string_view, KeywordMeaning> t = {
            {"par", {Keyword::Paragraph}},
            {"line", {Keyword::Paragraph}},
            {"page", {Keyword::Paragraph}},
            {"tab", {Keyword::Tab}},
            {"cell", {Keyword::Cell}},
            {"nestcell", {Keyword::Cell}},
            {"row", {Keyword::Row}},
            {"nestrow", {Keyword::Row}},
            {"emdash", {Keyword::Character, 0x2014}},
            {"endash", {Keyword::Character, 0x2013}},
            {"emspace", {Keyword::Character, 0x2003}},
            {"enspace", {Keyword::Character, 0x2002}},
            {"qmspace", {Keyword::Character, 0x2005}},
            {"bullet", {Keyword::Character, 0x2022}},
            {"lquote", {Keyword::Character, 0x2018}},
            {"rquote", {Keyword::Character, 0x2019}},
            {"ldblquote", {Keyword::Character, 0x201C}},
            {"rdblquote", {Keyword::Character, 0x201D}},
            {"zwj", {Keyword::Character, 0x200D}},
            {"zwnj", {Keyword::Character, 0x200C}},
            {"zwbo", {Keyword::Character, 0x200B}},
            {"ltrmark", {Keyword::Character, 0x200E}},
            {"rtlmark", {Keyword::Character, 0x200F}},
            {"u", {Keyword::Unicode}},
            {"uc", {Keyword::FallbackLength}},
            {"bin", {Keyword::Binary}},
            {"ansi", {Keyword::DocumentCodePage, 1252}},
            {"mac", {Keyword::DocumentCodePage, 10000}},
            {"pc", {Keyword::DocumentCodePage, 437}},
            {"pca", {Keyword::DocumentCodePage, 850}},
            {"ansicpg", {Keyword::AnsiCodePage}},
            {"deff", {Keyword::DefaultFont}},
            {"f", {Keyword::Font}},
            {"fcharset", {Keyword::FontCharacterSet}},
            {"cpg", {Keyword::FontCodePage}},
            {"fonttbl", {Keyword::FontTable}},
            {"object", {Keyword::Object}},
            {"result", {Keyword::ObjectResult}},
            {"upr", {Keyword::UnicodePair}},
            {"ud", {Keyword::UnicodeHalf}},
        };
        // Destinations whose content is not part of the document's text.
        for (std::string_view name :
             {"colortbl",     "stylesheet", "info",      "pict",       "nonshppict",
              "shppict",      "shp",        "shpinst",   "shprslt",    "header",
              "headerl",      "headerr",    "headerf",   "footer",     "footerl",
              "footerr",      "footerf",    "footnote",  "annotation", "atnid",
              "atnauthor",    "atrfstart",  "atrfend",   "listtable",  "listoverridetable",
              "revtbl",       "rsidtbl",    "generator", "themedata",  "colorschememapping",
              "latentstyles", "datastore",  "xmlnstbl",  "filetbl",    "pgdsctbl",
              "private",      "fldinst",    "datafield", "xe",         "tc",
              "txe",          "rxe",        "bkmkstart", "bkmkend",    "template",
              "userprops",    "objdata",    "objclass",  "objname",    "do",
              "pn",           "mmathPr",    "formfield", "docvar",     "expandedcolortbl",
              "author",       "operator",   "title",     "subject",    "keywords",
              "comment",      "doccomm",    "creatim",   "revtim",     "printim",
              "buptim"}) {
            t.emplace(name, KeywordMeaning{Keyword::SkippedDestination});
        }
        return t;
    }();
    return table;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// One pass over the document, in time linear in its size, keeping only a stack of group
// states. Reading stops at the end of the outermost group, at the end of the bytes, or at a
// limit; what was read so far is the text.
class Reader {
public:
    explicit Reader(QByteArrayView input)
        : m_input(input)
        , m_outputLimit(2 * input.size() + 16)
    {
    }

    QString read()
    {
        while (!m_finished && m_position < m_input.size()) {
            const char c = m_input[m_position++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break;
            case '\t':
                emitCharacter(u'\t');
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20)
                    emitByte(c);
                break;
            }
        }
        flushBytes();
        resolveLoneSurrogate();
        return m_output;
    }

private:
    void openGroup()
    {
        m_fallbackRemaining = 0;
        if (m_stack.size() >= maximumGroupDepth) {
            m_finished = true;
            return;
        }
        m_stack.push_back(m_state);
    }

    void closeGroup()
    {
        m_fallbackRemaining = 0;
        m_ignorableGroup = false;
        if (m_stack.empty()) {
            m_finished = true;
            return;
        }
        m_state = m_stack.back();
        m_stack.pop_back();
        if (m_stack.empty())
            m_finished = true; // the document's own group is closed
    }

    void readControl()
    {
        if (m_position >= m_input.size()) {
            m_finished = true;
            return;
        }
        const char c = m_input[m_position];
        if (isAsciiLetter(c))
            readControlWord();
        else
            readControlSymbol();
    }

    void readControlWord()
    {
        const qsizetype start = m_position;
        while (m_position < m_input.size() && isAsciiLetter(m_input[m_position]))
            ++m_position;
        const qsizetype length = m_position - start;
        std::optional<int> parameter = readParameter();
        if (m_position < m_input.size() && m_input[m_position] == ' ')
            ++m_position;
        if (length > maximumKeywordLength)
            return;
        handleControlWord(std::string_view(m_input.data() + start, std::size_t(length)), parameter);
    }

    // An optional signed decimal parameter, clamped to the range of a 32-bit integer; digits
    // beyond that are read past.
    std::optional<int> readParameter()
    {
        const bool negative = m_position + 1 < m_input.size() && m_input[m_position] == '-' &&
                              isAsciiDigit(m_input[m_position + 1]);
        if (negative)
            ++m_position;
        if (m_position >= m_input.size() || !isAsciiDigit(m_input[m_position]))
            return std::nullopt;
        std::int64_t value = 0;
        while (m_position < m_input.size() && isAsciiDigit(m_input[m_position])) {
            value = std::min<std::int64_t>(value * 10 + (m_input[m_position] - '0'), INT32_MAX);
            ++m_position;
        }
        return static_cast<int>(negative ? -value : value);
    }

    void readControlSymbol()
    {
        const char symbol = m_input[m_position++];
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            emitByte(symbol);
            break;
        case '\'':
            readHexByte();
            break;
        case '~':
            emitCharacter(0x00A0);
            break;
        case '-':
            emitCharacter(0x00AD);
            break;
        case '_':
            emitCharacter(0x2011);
            break;
        case '\r':
        case '\n':
            emitCharacter(u'\n');
            break;
        case '\t':
            emitCharacter(u'\t');
            break;
        case '*':
            m_ignorableGroup = true;
            break;
        default:
            consumeFallback();
            break;
        }
    }

    void readHexByte()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_position < m_input.size()) {
            const int digit = hexValue(m_input[m_position]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++digits;
            ++m_position;
        }
        // An escape cut short ("\'4" and anything not hexadecimal) stands for no byte.
        if (digits == 2)
            emitByte(static_cast<char>(value));
        else
            consumeFallback();
    }

    void handleControlWord(std::string_view word, std::optional<int> parameter)
    {
        const auto found = keywords().find(word);
        const bool known = found != keywords().end();
        const auto is = [&](Keyword keyword) { return known && found->second.keyword == keyword; };
        if (is(Keyword::Binary)) {
            skipBinary(parameter.value_or(0));
            return;
        }
        if (m_ignorableGroup) {
            // "{\*\word": a destination that readers which do not know it must skip. The only
            // one shown is the Unicode half of a "\upr" pair.
            m_ignorableGroup = false;
            if (is(Keyword::UnicodeHalf) && m_state.destination == Destination::UnicodePair) {
                m_state.destination = Destination::Text;
            } else {
                m_state.destination = Destination::Skipped;
            }
            return;
        }
        if (consumeFallback() || !known)
            return;
        apply(found->second, parameter);
    }

    void apply(const KeywordMeaning &meaning, std::optional<int> parameter)
    {
        const int value = parameter.value_or(0);
        switch (meaning.keyword) {
        case Keyword::Paragraph:
            emitCharacter(u'\n');
            break;
        case Keyword::Tab:
            emitCharacter(u'\t');
            break;
        case Keyword::Cell:
            emitCellEnd();
            break;
        case Keyword::Row:
            emitRowEnd();
            break;
        case Keyword::Character:
            emitCharacter(meaning.value);
            break;
        case Keyword::Unicode:
            emitUnicode(value);
            break;
        case Keyword::FallbackLength:
            m_state.fallbackLength = std::clamp(value, 0, maximumFallbackLength);
            break;
        case Keyword::DocumentCodePage:
            m_documentCodePage = int(meaning.value);
            break;
        case Keyword::AnsiCodePage:
            if (value > 0)
                m_documentCodePage = value;
            break;
        case Keyword::DefaultFont:
            if (m_state.font < 0)
                m_state.font = value;
            break;
        case Keyword::Font:
            if (m_state.destination == Destination::FontTable)
                m_fontBeingDefined = value;
            else
                m_state.font = value;
            break;
        case Keyword::FontCharacterSet:
            defineFontCodePage(CodePageDecoder::codePageForCharacterSet(value));
            break;
        case Keyword::FontCodePage:
            defineFontCodePage(value);
            break;
        case Keyword::FontTable:
            enter(Destination::FontTable);
            break;
        case Keyword::SkippedDestination:
            m_state.destination = Destination::Skipped;
            break;
        case Keyword::Object:
            enter(Destination::Object);
            break;
        case Keyword::ObjectResult:
            if (m_state.destination == Destination::Object)
                m_state.destination = Destination::Text;
            break;
        case Keyword::UnicodePair:
            enter(Destination::UnicodePair);
            break;
        case Keyword::UnicodeHalf:
            if (m_state.destination == Destination::UnicodePair)
                m_state.destination = Destination::Text;
            break;
        case Keyword::Binary:
            break;
        }
    }

    void enter(Destination destination)
    {
        if (m_state.destination == Destination::Text)
            m_state.destination = destination;
    }

    void defineFontCodePage(int codePage)
    {
        if (m_state.destination == Destination::FontTable && m_fontBeingDefined >= 0 &&
            codePage > 0) {
            m_fontCodePages[m_fontBeingDefined] = codePage;
        }
    }

    void skipBinary(int length)
    {
        const qsizetype remaining = m_input.size() - m_position;
        m_position += std::clamp<qsizetype>(length, 0, remaining);
    }

    // After "\uN", the next characters are the fallback for readers without Unicode: each
    // byte, escaped byte, control symbol or control word counts as one; a brace ends it.
    bool consumeFallback()
    {
        if (m_fallbackRemaining == 0)
            return false;
        --m_fallbackRemaining;
        return true;
    }

    bool showsText() const { return m_state.destination == Destination::Text && !m_finished; }

    int currentCodePage() const
    {
        if (m_state.font >= 0) {
            const auto found = m_fontCodePages.find(m_state.font);
            if (found != m_fontCodePages.end())
                return found->second;
        }
        return m_documentCodePage;
    }

    // A byte of text in the current code page. Consecutive bytes are decoded together, so the
    // two bytes of a double-byte character may come as two escapes.
    void emitByte(char byte)
    {
        if (consumeFallback() || !showsText())
            return;
        const int codePage = currentCodePage();
        if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage)
            flushBytes();
        resolveLoneSurrogate();
        m_pendingCodePage = codePage;
        m_pendingBytes.append(byte);
    }

    void emitCharacter(char32_t character)
    {
        if (consumeFallback() || !showsText())
            return;
        flushBytes();
        resolveLoneSurrogate();
        appendOutput(character);
    }

    void emitUnicode(int value)
    {
        const int fallback = m_state.fallbackLength;
        if (showsText()) {
            flushBytes();
            // Writers store code points above 32767 as negative 16-bit numbers.
            const std::int64_t codePoint = value < 0 ? std::int64_t(value) + 65536 : value;
            if (codePoint < 0 || codePoint > 0x10FFFF)
                appendUnit(replacementCharacter);
            else if (codePoint > 0xFFFF)
                appendOutput(char32_t(codePoint));
            else
                appendUnit(char16_t(codePoint));
        }
        m_fallbackRemaining = fallback;
    }

    // UTF-16 units from "\uN": a high surrogate waits for its low half.
    void appendUnit(char16_t unit)
    {
        if (QChar::isLowSurrogate(unit) && m_pendingHighSurrogate) {
            appendOutput(QChar::surrogateToUcs4(m_pendingHighSurrogate, unit));
            m_pendingHighSurrogate = 0;
            return;
        }
        resolveLoneSurrogate();
        if (QChar::isHighSurrogate(unit))
            m_pendingHighSurrogate = unit;
        else
            appendOutput(QChar::isLowSurrogate(unit) ? replacementCharacter : char32_t(unit));
    }

    void resolveLoneSurrogate()
    {
        if (m_pendingHighSurrogate) {
            m_pendingHighSurrogate = 0;
            appendOutput(replacementCharacter);
        }
    }

    void emitCellEnd()
    {
        emitCharacter(u'\t');
        if (showsText())
            m_cellTabPosition = m_output.size() - 1;
    }

    // The last cell's separator becomes the row's line break, so rows read as lines of
    // tab-separated cells.
    void emitRowEnd()
    {
        if (!showsText())
            return;
        flushBytes();
        resolveLoneSurrogate();
        if (m_cellTabPosition >= 0 && m_cellTabPosition == m_output.size() - 1)
            m_output[m_cellTabPosition] = u'\n';
        else
            appendOutput(u'\n');
        m_cellTabPosition = -1;
    }

    void flushBytes()
    {
        if (m_pendingBytes.isEmpty())
            return;
        m_decoder.decode(m_pendingBytes, m_pendingCodePage, m_output);
        m_pendingBytes.clear();
        checkOutputLimit();
    }

    void appendOutput(char32_t character)
    {
        if (QChar::requiresSurrogates(character)) {
            m_output.append(QChar(QChar::highSurrogate(character)));
            m_output.append(QChar(QChar::lowSurrogate(character)));
        } else {
            m_output.append(QChar(char16_t(character)));
        }
        checkOutputLimit();
    }

    void checkOutputLimit()
    {
        if (m_output.size() > m_outputLimit) {
            m_output.truncate(m_outputLimit);
            m_finished = true;
        }
    }

    QByteArrayView m_input;
    qsizetype m_position = 0;
    qsizetype m_outputLimit;
    bool m_finished = false;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    bool m_ignorableGroup = false;
    int m_fallbackRemaining = 0;

    int m_documentCodePage = CodePageDecoder::windowsLatin1;
    std::unordered_map<int, int> m_fontCodePages;
    int m_fontBeingDefined = -1;

    CodePageDecoder m_decoder;
    QString m_output;
    QByteArray m_pendingBytes;
    int m_pendingCodePage = CodePageDecoder::windowsLatin1;
    char16_t m_pendingHighSurrogate = 0;
    qsizetype m_cellTabPosition = -1;
};

bool startsLikeRtf(QByteArrayView bytes, qsizetype &start)
{
    start = 0;
    while (start < bytes.size() && isLeadingSpace(bytes[start]))
        ++start;
    return bytes.sliced(start).startsWith("{\\rtf");
}

} // namespace

std::optional<QString> rtfPlainText(QByteArrayView bytes)
{
    qsizetype start = 0;
    if (!startsLikeRtf(bytes, start))
        return std::nullopt;
    return Reader(bytes.sliced(start)).read();
}

} // namespace pellora::rtf
