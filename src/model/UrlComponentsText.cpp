#include "model/UrlComponentsText.h"

#include <QByteArray>

namespace pellora {

namespace {

enum class Component { userInfo, host, path, query };

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreservedOrSubDelimiter(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || QStringView(u"-._~!$&'()*+,;=").contains(c);
}

bool isAllowed(QChar c, Component component)
{
    if (isUnreservedOrSubDelimiter(c))
        return true;
    switch (component) {
    case Component::userInfo:
        return c == u':';
    case Component::host:
        return c == u'[' || c == u']' || c == u':';
    case Component::path:
        return c == u':' || c == u'@' || c == u'/';
    case Component::query:
        return c == u':' || c == u'@' || c == u'/' || c == u'?';
    }
    return false;
}

// The component with every character it cannot hold percent-encoded as UTF-8; escapes that
// are already there stay as they are.
QString encodingInvalidCharacters(QStringView text, Component component)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1]) &&
            isHexDigit(text[i + 2])) {
            result += c;
        } else if (c != u'%' && isAllowed(c, component)) {
            result += c;
        } else {
            qsizetype length = 1;
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                length = 2;
            const QByteArray utf8 = text.mid(i, length).toUtf8();
            for (const char byte : utf8)
                result += u'%' + QString::number(static_cast<unsigned char>(byte), 16)
                                     .toUpper()
                                     .rightJustified(2, u'0');
            i += length - 1;
        }
    }
    return result;
}

bool isValidScheme(QStringView scheme)
{
    if (scheme.isEmpty() || !isAsciiLetter(scheme.front()))
        return false;
    for (const QChar c : scheme) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// host:port after any userinfo; the port, when present, must be digits.
bool hasNumericPortOrNone(QStringView hostAndPort)
{
    qsizetype portColon = -1;
    if (hostAndPort.startsWith(u'[')) {
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0)
            return false;
        if (close + 1 < hostAndPort.size()) {
            if (hostAndPort[close + 1] != u':')
                return false;
            portColon = close + 1;
        }
    } else {
        portColon = hostAndPort.indexOf(u':');
    }
    if (portColon < 0)
        return true;
    for (const QChar c : hostAndPort.mid(portColon + 1)) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

QStringView hostAndPort(QStringView authority)
{
    const qsizetype at = authority.lastIndexOf(u'@');
    return at < 0 ? authority : authority.mid(at + 1);
}

} // namespace

std::optional<UrlComponentsText> UrlComponentsText::parse(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0 || !isValidScheme(text.left(colon)))
        return std::nullopt;
    UrlComponentsText components;
    components.scheme = text.left(colon).toString();
    QStringView rest = text.mid(colon + 1);

    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        components.fragment = encodingInvalidCharacters(rest.mid(hash + 1), Component::query);
        rest = rest.left(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        components.query = encodingInvalidCharacters(rest.mid(question + 1), Component::query);
        rest = rest.left(question);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        qsizetype end = rest.indexOf(u'/');
        if (end < 0)
            end = rest.size();
        const QStringView authority = rest.left(end);
        if (!hasNumericPortOrNone(hostAndPort(authority)))
            return std::nullopt;
        const qsizetype at = authority.lastIndexOf(u'@');
        QString encoded;
        if (at >= 0)
            encoded = encodingInvalidCharacters(authority.left(at), Component::userInfo) + u'@';
        encoded += encodingInvalidCharacters(hostAndPort(authority), Component::host);
        components.authority = encoded;
        rest = rest.mid(end);
    }
    components.path = encodingInvalidCharacters(rest, Component::path);
    return components;
}

std::optional<QString> UrlComponentsText::host() const
{
    if (!authority)
        return std::nullopt;
    const QStringView hostPort = hostAndPort(*authority);
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        return hostPort.left(close + 1).toString();
    }
    const qsizetype colon = hostPort.indexOf(u':');
    return (colon < 0 ? hostPort : hostPort.left(colon)).toString();
}

QString UrlComponentsText::toString() const
{
    QString text = scheme + u':';
    if (authority)
        text += u"//"_qs + *authority;
    text += path;
    if (query)
        text += u'?' + *query;
    if (fragment)
        text += u'#' + *fragment;
    return text;
}

QString queryItemName(QStringView item)
{
    const qsizetype equals = item.indexOf(u'=');
    const QStringView name = equals < 0 ? item : item.left(equals);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(name.toUtf8()));
}

} // namespace pellora
