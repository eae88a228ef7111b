#include "model/SmartContent.h"

#include "model/BoundedRegularExpression.h"
#include "model/EnumTable.h"
#include "model/SmartContentLinks.h"
#include "platform/json/Json.h"
#include "platform/phonenumbers/PhoneNumbers.h"
#include "platform/text/Text.h"

#include <QSet>
#include <algorithm>
#include <string>

namespace pellora {

namespace {

constexpr RawValueRow<SmartContentKind> kindNames[] = {
    {SmartContentKind::url, "URL"},     {SmartContentKind::email, "Email"},
    {SmartContentKind::phone, "Phone"}, {SmartContentKind::color, "Color"},
    {SmartContentKind::json, "JSON"},   {SmartContentKind::qrCode, "QR Code"},
};

constexpr char16_t emailPattern[] = u"(?i)\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b";
constexpr char16_t colorPattern[] =
    u"(?i)(?<![\\w])#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})(?![\\w])";

// The phone matcher spends some 50 microseconds on every run of digits, so a long table of
// numbers would keep it busy for seconds on the main thread: it reads the first 32,768
// characters (some ten pages), in pieces of at most 512 characters, trying at most 65,535
// candidates in each.
constexpr qsizetype maximumPhoneScanTextLength = 32768;
constexpr qsizetype maximumPhoneScanLength = 512;
constexpr int maximumPhoneNumberTries = 65535;

// A link or a telephone number, as the detector reports them in text order.
struct TextFinding {
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<SmartContentMatch> match;
};

QString phoneRegion(const QLocale &locale)
{
    const QString code = QLocale::territoryToCode(locale.territory());
    return code.size() == 2 ? code : u"ZZ"_qs; // no region: only numbers written with "+"
}

std::optional<QString> numericCharacters(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits.isEmpty() ? std::nullopt : std::optional(digits);
}

// Where a long text may be cut for the phone matcher, whose work grows with the square of the
// length it is given: at a line break; else at a space between two letters, which no number
// runs across; else, in a run of digits and punctuation that long, at any space.
qsizetype phoneScanCut(QStringView text, qsizetype from)
{
    const qsizetype limit = std::min(text.size(), from + maximumPhoneScanLength);
    if (limit == text.size())
        return limit;
    const QStringView window = text.mid(from, limit - from);
    const qsizetype lineBreak = window.lastIndexOf(u'\n');
    if (lineBreak > 0)
        return from + lineBreak + 1;
    for (qsizetype i = window.size() - 2; i > 0; --i) {
        if (window[i].isSpace() && window[i - 1].isLetter() && window[i + 1].isLetter())
            return from + i + 1;
    }
    for (qsizetype i = window.size() - 1; i > 0; --i) {
        if (window[i].isSpace())
            return from + i + 1;
    }
    return limit;
}

QList<TextFinding> phoneNumbersInPiece(QStringView piece, qsizetype offset,
                                       const std::string &region)
{
    QList<TextFinding> findings;
    for (const FoundPhoneNumber &number :
         findPhoneNumbers(piece, region, maximumPhoneNumberTries)) {
        findings.append({offset + number.start, number.written.size(),
                         SmartContentMatch{SmartContentKind::phone, number.written,
                                           numericCharacters(number.written)}});
    }
    return findings;
}

QList<TextFinding> phoneNumbers(const QString &text, const QLocale &locale)
{
    const std::string region = phoneRegion(locale).toStdString();
    QList<TextFinding> findings;
    const qsizetype end = std::min(text.size(), maximumPhoneScanTextLength);
    for (qsizetype from = 0; from < end;) {
        const qsizetype cut = phoneScanCut(text, from);
        findings += phoneNumbersInPiece(QStringView(text).mid(from, cut - from), from, region);
        from = cut;
    }
    return findings;
}

bool overlaps(const TextFinding &a, const TextFinding &b)
{
    return a.start < b.start + b.length && b.start < a.start + a.length;
}

// Links and telephone numbers in text order. A number inside a link belongs to the link.
QList<SmartContentMatch> linksAndPhoneNumbers(const QString &text, const QLocale &locale)
{
    QList<TextFinding> links;
    for (const DetectedLink &link : detectLinks(text)) {
        TextFinding finding{link.start, link.length, std::nullopt};
        if (link.url && (link.scheme == u"http" || link.scheme == u"https"))
            finding.match = SmartContentMatch{SmartContentKind::url, *link.url, std::nullopt};
        links.append(finding);
    }
    QList<TextFinding> findings = links;
    for (const TextFinding &number : phoneNumbers(text, locale)) {
        // Links come in order without overlap: only the first that ends after the number
        // starts can hold it.
        const auto link = std::partition_point(links.cbegin(), links.cend(), [&](const auto &l) {
            return l.start + l.length <= number.start;
        });
        if (link == links.cend() || !overlaps(*link, number))
            findings.append(number);
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const TextFinding &a, const TextFinding &b) { return a.start < b.start; });
    QList<SmartContentMatch> matches;
    for (const TextFinding &finding : findings) {
        if (finding.match)
            matches.append(*finding.match);
    }
    return matches;
}

QStringList patternMatches(const char16_t *pattern, const QString &text)
{
    QStringList texts;
    for (const auto &match :
         BoundedRegularExpression(QString::fromUtf16(pattern)).findAll(text).matches)
        texts.append(match.text);
    return texts;
}

bool isJson(const QString &text)
{
    try {
        json::parseJson(text.toUtf8(), json::ParseOptions{.allowFragments = true});
        return true;
    } catch (const json::JsonParseError &) {
        return false;
    }
}

} // namespace

QString rawValue(SmartContentKind kind)
{
    return rawValueOf(kindNames, kind);
}

std::optional<SmartContentKind> smartContentKindFromRawValue(QStringView raw)
{
    return valueWithRawValue(kindNames, raw);
}

json::Value toJson(SmartContentKind kind)
{
    return rawValueJson(kindNames, kind);
}

SmartContentKind smartContentKindFromJson(const json::Value &value)
{
    return valueFromJson(kindNames, value, u"smart content kind"_qs);
}

QString SmartContentMatch::id() const
{
    return rawValue(kind) + u':' + value;
}

std::size_t qHash(const SmartContentMatch &match, std::size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(match.kind), match.value,
                      match.alternateValue.has_value(), match.alternateValue.value_or(QString()));
}

std::optional<QString> alternateColorValue(QStringView hexColor, const QLocale &locale)
{
    if (hexColor.isEmpty())
        return std::nullopt;
    QString digits = hexColor.mid(1).toString();
    if (digits.size() == 3)
        digits = QString(digits[0]).repeated(2) + QString(digits[1]).repeated(2) +
                 QString(digits[2]).repeated(2);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    const quint64 number = digits.toULongLong(nullptr, 16);
    const auto component = [&](int shift) { return QString::number((number >> shift) & 0xFF); };
    if (digits.size() == 6) {
        return u"rgb(%1, %2, %3)"_qs.arg(component(16), component(8), component(0));
    }
    const QString alpha = locale.toString(static_cast<double>(number & 0xFF) / 255.0, 'f', 2);
    return u"rgba(%1, %2, %3, %4)"_qs.arg(component(24), component(16), component(8), alpha);
}

QList<SmartContentMatch> deduplicatedMatches(const QList<SmartContentMatch> &matches)
{
    QSet<QString> seen;
    QList<SmartContentMatch> unique;
    for (const SmartContentMatch &match : matches) {
        const QString id = match.id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        unique.append(match);
    }
    return unique;
}

QList<SmartContentMatch> detectSmartContent(const std::optional<QString> &text,
                                            const QStringList &qrPayloads, const QLocale &locale)
{
    QList<SmartContentMatch> matches;
    for (const QString &payload : qrPayloads)
        matches.append({SmartContentKind::qrCode, payload, std::nullopt});
    const QString trimmed = text ? text::trimmedWhitespaceAndNewlines(*text) : QString();
    if (trimmed.isEmpty())
        return deduplicatedMatches(matches);

    matches += linksAndPhoneNumbers(trimmed, locale);
    for (const QString &address : patternMatches(emailPattern, trimmed))
        matches.append({SmartContentKind::email, address, std::nullopt});
    for (const QString &color : patternMatches(colorPattern, trimmed)) {
        const QString upper = color.toUpper();
        matches.append({SmartContentKind::color, upper, alternateColorValue(upper, locale)});
    }
    if (isJson(trimmed))
        matches.append({SmartContentKind::json, trimmed, std::nullopt});
    return deduplicatedMatches(matches);
}

} // namespace pellora
