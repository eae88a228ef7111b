#include "picker/SheetPresentation.h"

#include "picker/PickerTexts.h"
#include "platform/text/Text.h"
#include "storage/ClipboardHistoryStore.h"

namespace pellora {

EditSheetFields editSheetFields(const ClipboardItem &item)
{
    const std::optional<QString> text = item.plainText();
    return {item.title(), item.note().value_or(QString()), text.value_or(QString()),
            text.has_value()};
}

QSize editSheetSize(bool hasText)
{
    return {500, hasText ? 390 : 250};
}

EditSheetSave editSheetSave(const EditSheetFields &fields)
{
    return {fields.title,
            fields.note.isEmpty() ? std::nullopt : std::optional<QString>(fields.note),
            fields.hasText ? std::optional<QString>(fields.text) : std::nullopt};
}

QList<ClipboardTextTransformation> availableTransformations(const ClipboardItem &item)
{
    const bool hasHTML = item.htmlText().has_value();
    QList<ClipboardTextTransformation> offered;
    for (ClipboardTextTransformation transformation : allClipboardTextTransformations) {
        if (transformation != ClipboardTextTransformation::htmlToMarkdown || hasHTML)
            offered.append(transformation);
    }
    return offered;
}

QString transformationTitle(ClipboardTextTransformation transformation)
{
    switch (transformation) {
    case ClipboardTextTransformation::plainText:
        return u"Without Formatting"_qs;
    case ClipboardTextTransformation::trimWhitespace:
        return u"Trim Whitespace"_qs;
    case ClipboardTextTransformation::uppercase:
        return u"Uppercase"_qs;
    case ClipboardTextTransformation::lowercase:
        return u"Lowercase"_qs;
    case ClipboardTextTransformation::normalizeWhitespace:
        return u"Normalize Whitespace"_qs;
    case ClipboardTextTransformation::formatJSON:
        return u"Format JSON"_qs;
    case ClipboardTextTransformation::minifyJSON:
        return u"Minify JSON"_qs;
    case ClipboardTextTransformation::htmlToMarkdown:
        return u"HTML to Markdown"_qs;
    case ClipboardTextTransformation::removeTrackingParameters:
        return u"Remove URL Tracking"_qs;
    }
    return {};
}

QString transformationSourceText(const ClipboardItem &item,
                                 ClipboardTextTransformation transformation)
{
    if (transformation == ClipboardTextTransformation::htmlToMarkdown) {
        if (std::optional<QString> html = item.htmlText())
            return *html;
    }
    return item.plainText().value_or(QString());
}

TransformationOutcome transformationOutcome(const ClipboardItem &item,
                                            ClipboardTextTransformation transformation)
{
    const QString source = transformationSourceText(item, transformation);
    try {
        const bool fromHTML = transformation == ClipboardTextTransformation::htmlToMarkdown;
        return {applyTextTransformation(transformation, fromHTML ? QString() : source,
                                        fromHTML ? std::optional(source) : std::nullopt),
                std::nullopt};
    } catch (const TransformationError &error) {
        return {std::nullopt, error.errorDescription()};
    } catch (const std::exception &error) {
        // Text that is no JSON at all fails in the parser; the sheet says it the one way.
        const bool json = transformation == ClipboardTextTransformation::formatJSON ||
                          transformation == ClipboardTextTransformation::minifyJSON;
        return {std::nullopt, json ? TransformationError::invalidJSON().errorDescription()
                                   : describeError(error)};
    }
}

ViewModel::SnippetEdits snippetSheetFields(const ClipboardItem &item)
{
    const std::optional<SnippetDefinition> &snippet = item.snippet();
    if (!snippet)
        return {item.title(), QString(), QString(), item.plainText().value_or(QString()), true};
    return {item.title(), snippet->folder.value_or(QString()), snippet->keyword.value_or(QString()),
            snippet->templateText, snippet->isExpansionEnabled};
}

QString snippetSheetHeading(const ClipboardItem &item)
{
    return item.snippet() ? pickerTexts::editSnippet.toString()
                          : pickerTexts::createSnippet.toString();
}

bool snippetExpansionSwitchEnabled(const QString &keyword)
{
    return !text::trimmedWhitespaceAndNewlines(keyword).isEmpty();
}

bool canSaveSnippet(const QString &templateText)
{
    return !templateText.isEmpty();
}

} // namespace pellora
