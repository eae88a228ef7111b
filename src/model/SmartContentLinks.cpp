#include "model/SmartContentLinks.h"

#include "model/UrlComponentsText.h"

#include <QLocale>
#include <QSet>

namespace pellora {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool isHostCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c.isMark();
}

// A link starts only where a word starts, never inside a word, an address or a path.
bool isLinkStart(QStringView text, qsizetype index)
{
    if (index == 0)
        return true;
    const QChar previous = text[index - 1];
    return !previous.isLetterOrNumber() && !previous.isMark() &&
           !QStringView(u"._-+@/\\%:~#&=?").contains(previous);
}

bool endsLinkBody(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control ||
           QStringView(u"<>\"`{}|\\^\u201c\u201d\u2018\u2019\u00ab\u00bb\u300c\u300d").contains(c);
}

// Where the link that continues at `from` ends: before whitespace and the characters that
// cannot be part of it, and before trailing punctuation or closing brackets that the link did
// not open.
qsizetype endOfLinkBody(QStringView text, qsizetype linkStart, qsizetype from)
{
    static constexpr char16_t closing[] = u")]}";
    static constexpr char16_t opening[] = u"([{";
    qsizetype end = from;
    while (end < text.size() && !endsLinkBody(text[end]))
        ++end;
    // Brackets the link opened minus those it closed, per kind.
    qsizetype balance[3] = {0, 0, 0};
    for (const QChar c : text.mid(linkStart, end - linkStart)) {
        for (int kind = 0; kind < 3; ++kind) {
            balance[kind] += (c == QChar(opening[kind])) - (c == QChar(closing[kind]));
        }
    }
    while (end > from) {
        const QChar last = text[end - 1];
        if (QStringView(u".,;:!?'*").contains(last)) {
            --end;
            continue;
        }
        const qsizetype kind = QStringView(closing).indexOf(last);
        if (kind >= 0 && balance[kind] < 0) {
            ++balance[kind];
            --end;
            continue;
        }
        break;
    }
    return end;
}

bool isKnownTopLevelDomain(QStringView label, bool hasPath)
{
    static const QSet<QString> genericDomains = {
        u"com"_qs,     u"org"_qs,    u"net"_qs,    u"edu"_qs,     u"gov"_qs,    u"mil"_qs,
        u"int"_qs,     u"info"_qs,   u"biz"_qs,    u"name"_qs,    u"pro"_qs,    u"aero"_qs,
        u"coop"_qs,    u"museum"_qs, u"mobi"_qs,   u"jobs"_qs,    u"travel"_qs, u"asia"_qs,
        u"app"_qs,     u"dev"_qs,    u"page"_qs,   u"blog"_qs,    u"shop"_qs,   u"store"_qs,
        u"online"_qs,  u"site"_qs,   u"tech"_qs,   u"cloud"_qs,   u"xyz"_qs,    u"top"_qs,
        u"club"_qs,    u"news"_qs,   u"live"_qs,   u"art"_qs,     u"design"_qs, u"email"_qs,
        u"website"_qs, u"space"_qs,  u"agency"_qs, u"digital"_qs, u"media"_qs,  u"social"_qs,
    };
    // Country domains that are just as often file extensions: "notes.md" and "run.sh" are
    // files, unless followed by a path ("run.sh/install").
    static const QSet<QString> fileLikeCountryDomains = {
        u"md"_qs, u"sh"_qs, u"py"_qs, u"rs"_qs, u"pl"_qs, u"ps"_qs, u"so"_qs, u"mk"_qs,
        u"am"_qs, u"cc"_qs, u"hs"_qs, u"ml"_qs, u"pm"_qs, u"st"_qs, u"do"_qs, u"is"_qs,
    };
    if (label.size() < 2)
        return false;
    for (const QChar c : label) {
        if (!isAsciiLetter(c))
            return false;
    }
    const QString lower = label.toString().toLower();
    if (label != lower && label != label.toString().toUpper())
        return false; // "done.It" is a missing space, not a host
    if (genericDomains.contains(lower))
        return true;
    if (label.size() != 2)
        return false;
    const bool isCountry = lower == u"uk" || lower == u"eu" ||
                           QLocale::codeToTerritory(lower.toUpper()) != QLocale::AnyTerritory;
    return isCountry && (hasPath || !fileLikeCountryDomains.contains(lower));
}

struct Scan {
    QStringView text;
    qsizetype start;
};

// "scheme:" at start: the index just past the colon.
std::optional<qsizetype> schemeEnd(Scan scan)
{
    if (!isAsciiLetter(scan.text[scan.start]))
        return std::nullopt;
    qsizetype end = scan.start + 1;
    while (end < scan.text.size() &&
           (isAsciiLetterOrDigit(scan.text[end]) || QStringView(u"+-.").contains(scan.text[end])))
        ++end;
    if (end >= scan.text.size() || scan.text[end] != u':')
        return std::nullopt;
    return end + 1;
}

// An e-mail address at from: the index just past it.
std::optional<qsizetype> emailAddressEnd(QStringView text, qsizetype from)
{
    qsizetype at = from;
    while (at < text.size() &&
           (isAsciiLetterOrDigit(text[at]) || QStringView(u"._%+-").contains(text[at])))
        ++at;
    if (at == from || at >= text.size() || text[at] != u'@')
        return std::nullopt;
    qsizetype end = at + 1;
    while (end < text.size() &&
           (isAsciiLetterOrDigit(text[end]) || text[end] == u'.' || text[end] == u'-'))
        ++end;
    while (end > at + 1 && (text[end - 1] == u'.' || text[end - 1] == u'-'))
        --end;
    const QStringView domain = text.mid(at + 1, end - at - 1);
    const qsizetype dot = domain.lastIndexOf(u'.');
    if (dot <= 0)
        return std::nullopt;
    const QStringView topLevel = domain.mid(dot + 1);
    if (topLevel.size() < 2)
        return std::nullopt;
    for (const QChar c : topLevel) {
        if (!isAsciiLetter(c))
            return std::nullopt;
    }
    return end;
}

DetectedLink linkWithScheme(QStringView text, qsizetype start, qsizetype end, QString scheme,
                            const QString &prefix = {})
{
    DetectedLink link;
    link.start = start;
    link.length = end - start;
    link.scheme = std::move(scheme);
    if (const auto components =
            UrlComponentsText::parse(prefix + text.mid(start, end - start).toString()))
        link.url = components->toString();
    return link;
}

std::optional<DetectedLink> schemeLinkAt(Scan scan)
{
    const std::optional<qsizetype> afterColon = schemeEnd(scan);
    if (!afterColon)
        return std::nullopt;
    const QString scheme =
        scan.text.mid(scan.start, *afterColon - 1 - scan.start).toString().toLower();
    const QStringView rest = scan.text.mid(*afterColon);
    if (rest.startsWith(u"//") && rest.size() > 2 &&
        (isHostCharacter(rest[2]) || rest[2] == u'[')) {
        const qsizetype end = endOfLinkBody(scan.text, scan.start, *afterColon + 2);
        return linkWithScheme(scan.text, scan.start, end, scheme);
    }
    if (scheme == u"mailto") {
        if (const auto end = emailAddressEnd(scan.text, *afterColon))
            return linkWithScheme(scan.text, scan.start, *end, scheme);
    }
    return std::nullopt;
}

std::optional<DetectedLink> emailLinkAt(Scan scan)
{
    const std::optional<qsizetype> end = emailAddressEnd(scan.text, scan.start);
    if (!end)
        return std::nullopt;
    return linkWithScheme(scan.text, scan.start, *end, u"mailto"_qs, u"mailto:"_qs);
}

std::optional<DetectedLink> bareHostLinkAt(Scan scan)
{
    const QStringView text = scan.text;
    QList<QStringView> labels;
    qsizetype position = scan.start;
    while (true) {
        const qsizetype labelStart = position;
        while (position < text.size() && isHostCharacter(text[position]))
            ++position;
        if (position == labelStart)
            return std::nullopt;
        labels.append(text.mid(labelStart, position - labelStart));
        if (position + 1 < text.size() && text[position] == u'.' &&
            isHostCharacter(text[position + 1]))
            ++position;
        else
            break;
    }
    if (labels.size() < 2)
        return std::nullopt;
    if (position < text.size() && (text[position] == u'@' || text[position] == u'_'))
        return std::nullopt;
    qsizetype end = position;
    if (end + 1 < text.size() && text[end] == u':' && text[end + 1].isDigit()) {
        ++end;
        while (end < text.size() && text[end].isDigit())
            ++end;
    }
    const bool hasPath = end < text.size() && QStringView(u"/?#").contains(text[end]);
    const bool startsWithWww =
        labels.size() >= 3 && labels.front().compare(u"www", Qt::CaseInsensitive) == 0;
    if (!startsWithWww && !isKnownTopLevelDomain(labels.back(), hasPath))
        return std::nullopt;
    if (hasPath)
        end = endOfLinkBody(text, scan.start, end);
    return linkWithScheme(text, scan.start, end, u"http"_qs, u"http://"_qs);
}

} // namespace

QList<DetectedLink> detectLinks(QStringView text)
{
    QList<DetectedLink> links;
    qsizetype index = 0;
    while (index < text.size()) {
        if (!isLinkStart(text, index)) {
            ++index;
            continue;
        }
        const Scan scan{text, index};
        std::optional<DetectedLink> link = schemeLinkAt(scan);
        if (!link)
            link = emailLinkAt(scan);
        if (!link)
            link = bareHostLinkAt(scan);
        if (link && link->length > 0) {
            index = link->start + link->length;
            links.append(*link);
        } else {
            ++index;
        }
    }
    return links;
}

} // namespace pellora
