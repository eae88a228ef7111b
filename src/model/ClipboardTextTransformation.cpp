#include "model/ClipboardTextTransformation.h"

#include "model/BoundedRegularExpression.h"
#include "model/EnumTable.h"
#include "model/UrlComponentsText.h"
#include "platform/text/Text.h"

#include <QStringList>
#include <utility>

namespace pellora {

namespace {

constexpr RawValueRow<ClipboardTextTransformation> transformationNames[] = {
    {ClipboardTextTransformation::plainText, "plainText"},
    {ClipboardTextTransformation::trimWhitespace, "trimWhitespace"},
    {ClipboardTextTransformation::uppercase, "uppercase"},
    {ClipboardTextTransformation::lowercase, "lowercase"},
    {ClipboardTextTransformation::normalizeWhitespace, "normalizeWhitespace"},
    {ClipboardTextTransformation::formatJSON, "formatJSON"},
    {ClipboardTextTransformation::minifyJSON, "minifyJSON"},
    {ClipboardTextTransformation::htmlToMarkdown, "htmlToMarkdown"},
    {ClipboardTextTransformation::removeTrackingParameters, "removeTrackingParameters"},
};

bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Whitespace runs collapsed to one space, nothing at either end.
QString normalizedWhitespace(const QString &text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (text::isWhiteSpace(c.unicode())) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words.join(u' ');
}

struct MarkdownStep {
    const char16_t *pattern;
    const char16_t *replacement;
};

// Patterns in ICU syntax, applied in this order to the whole text.
constexpr MarkdownStep markdownTagSteps[] = {
    {u"(?is)<(script|style)[^>]*>.*?</\\1>", u""},
    {u"(?i)<h1[^>]*>(.*?)</h1>", u"# $1\n\n"},
    {u"(?i)<h2[^>]*>(.*?)</h2>", u"## $1\n\n"},
    {u"(?i)<h3[^>]*>(.*?)</h3>", u"### $1\n\n"},
    {u"(?i)<(?:strong|b)[^>]*>(.*?)</(?:strong|b)>", u"**$1**"},
    {u"(?i)<(?:em|i)[^>]*>(.*?)</(?:em|i)>", u"*$1*"},
    {u"(?i)<a[^>]*href=[\"']([^\"']+)[\"'][^>]*>(.*?)</a>", u"[$2]($1)"},
    {u"(?i)<li[^>]*>(.*?)</li>", u"- $1\n"},
    {u"(?i)<br\\s*/?>", u"\n"},
    {u"(?i)</p>", u"\n\n"},
    {u"(?s)<[^>]+>", u""},
};

// Decoded as literal text; "&amp;" last so that "&amp;lt;" is decoded once, to "&lt;".
constexpr std::pair<const char16_t *, const char16_t *> markdownEntities[] = {
    {u"&lt;", u"<"},  {u"&gt;", u">"},   {u"&quot;", u"\""},
    {u"&#39;", u"'"}, {u"&nbsp;", u" "}, {u"&amp;", u"&"},
};

// One replacement step; a step that runs out of work allowance leaves the text as it was.
QString replacingAll(const QString &text, const char16_t *pattern, const char16_t *replacement)
{
    const BoundedRegularExpression expression{QString::fromUtf16(pattern)};
    return expression.replacingAll(text, QStringView(replacement)).value_or(text);
}

bool isTrackingParameter(QStringView item)
{
    static const QStringList trackingNames = {u"fbclid"_qs,  u"gclid"_qs,  u"dclid"_qs,
                                              u"msclkid"_qs, u"mc_cid"_qs, u"mc_eid"_qs,
                                              u"igshid"_qs};
    const QString name = queryItemName(item).toLower();
    return name.startsWith(u"utm_") || trackingNames.contains(name);
}

} // namespace

QString rawValue(ClipboardTextTransformation transformation)
{
    return rawValueOf(transformationNames, transformation);
}

std::optional<ClipboardTextTransformation> clipboardTextTransformationFromRawValue(QStringView raw)
{
    return valueWithRawValue(transformationNames, raw);
}

QString TransformationError::errorDescription() const
{
    switch (m_case) {
    case Case::invalidJSON:
        return u"This text is not valid JSON."_qs;
    case Case::invalidURL:
        return u"This text is not a valid absolute URL."_qs;
    }
    return {};
}

QString reserializeJSON(const QString &text, json::WriteOptions writingOptions)
{
    if (hasUnpairedSurrogate(text))
        throw TransformationError::invalidJSON();
    // Numbers are written back as the user wrote them: no rounding of long integers, no
    // dropped ".0", no exponent spelled out.
    const json::Value value =
        json::parseJson(text.toUtf8(), json::ParseOptions{.keepsNumberText = true});
    if (!json::isValidJsonDocument(value))
        throw TransformationError::invalidJSON();
    const std::optional<QString> written =
        text::decodeUtf8Strict(json::writeJson(value, writingOptions));
    if (!written)
        throw TransformationError::invalidJSON();
    return *written;
}

QString markdownFromHTML(const QString &html)
{
    QString markdown = html;
    for (const MarkdownStep &step : markdownTagSteps)
        markdown = replacingAll(markdown, step.pattern, step.replacement);
    for (const auto &[entity, character] : markdownEntities)
        markdown.replace(QString::fromUtf16(entity), QString::fromUtf16(character));
    markdown = replacingAll(markdown, u"\\n{3,}", u"\n\n");
    return text::trimmedWhitespaceAndNewlines(markdown);
}

QString strippingTrackingParameters(const QString &text)
{
    std::optional<UrlComponentsText> components =
        UrlComponentsText::parse(text::trimmedWhitespaceAndNewlines(text));
    if (!components || !components->host())
        throw TransformationError::invalidURL();
    if (components->query) {
        // Empty items ("a=1&&b" or a trailing "&") go too: kept, they would leave a dangling
        // separator that a second pass would remove, so the result would not be final.
        QStringList kept;
        for (const QString &item : components->query->split(u'&', Qt::SkipEmptyParts)) {
            if (!isTrackingParameter(item))
                kept.append(item);
        }
        components->query = kept.isEmpty() ? std::nullopt : std::optional(kept.join(u'&'));
    }
    return components->toString();
}

QString applyTextTransformation(ClipboardTextTransformation transformation,
                                const QString &plainText, const std::optional<QString> &htmlText)
{
    switch (transformation) {
    case ClipboardTextTransformation::plainText:
        return plainText;
    case ClipboardTextTransformation::trimWhitespace:
        return text::trimmedWhitespaceAndNewlines(plainText);
    case ClipboardTextTransformation::uppercase:
        return text::uppercased(plainText, QLocale::c());
    case ClipboardTextTransformation::lowercase:
        return text::lowercased(plainText, QLocale::c());
    case ClipboardTextTransformation::normalizeWhitespace:
        return normalizedWhitespace(plainText);
    case ClipboardTextTransformation::formatJSON:
        return reserializeJSON(plainText,
                               json::WriteOptions{.sortedKeys = true, .prettyPrinted = true});
    case ClipboardTextTransformation::minifyJSON:
        return reserializeJSON(plainText, json::WriteOptions{.sortedKeys = true});
    case ClipboardTextTransformation::htmlToMarkdown:
        return markdownFromHTML(htmlText.value_or(plainText));
    case ClipboardTextTransformation::removeTrackingParameters:
        return strippingTrackingParameters(plainText);
    }
    return plainText;
}

} // namespace pellora
