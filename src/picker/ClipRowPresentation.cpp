#include "picker/ClipRowPresentation.h"

#include "picker/PickerTexts.h"
#include "picker/RelativeDateText.h"

#include <QStringList>

namespace pellora {

namespace {

QString accessibilityLabel(const ClipboardItem &item, const ClipRowContext &context,
                           bool filesMissing)
{
    QStringList parts;
    parts << pickerTexts::resultNumber.toString().arg(context.position + 1);
    parts << kindWord(item.kind());
    parts << displayTitle(item);
    if (context.shortcutNumber && !context.accessibilityMode)
        parts << pickerTexts::shortcutNumber.toString().arg(*context.shortcutNumber);
    if (item.sourceApplicationName())
        parts << pickerTexts::fromApplication.toString().arg(*item.sourceApplicationName());
    parts << relativeDateText(item.lastCopiedAt(), context.now, RelativeDateStyle::spoken,
                              context.locale);
    if (item.items().size() >= 2)
        parts << pickerTexts::itemCount.toString().arg(item.items().size());
    if (filesMissing)
        parts << pickerTexts::missingFile.toString();
    if (item.isPinned())
        parts << pickerTexts::pinned.toString();
    if (item.snippet())
        parts << pickerTexts::snippet.toString();
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString kindWord(ClipboardItem::Kind kind)
{
    return ClipboardItem::kindRawValue(kind);
}

QString displayTitle(const ClipboardItem &item)
{
    return item.title().isEmpty() ? kindWord(item.kind()) : item.title();
}

QString clipAccessibilityIdentifier(const QUuid &id)
{
    return QStringLiteral("pellora.clip.") + id.toString(QUuid::WithoutBraces).toUpper();
}

RowSelectionStyle rowSelectionStyle(bool isSelected, bool emphasis)
{
    if (!isSelected)
        return RowSelectionStyle::none;
    return emphasis ? RowSelectionStyle::outlined : RowSelectionStyle::leadingBar;
}

QString shortcutBadgeText(int number, bool usesAlternate)
{
    const QString digits = QString::number(number);
    return usesAlternate ? pickerTexts::alternateShortcut.toString().arg(digits) : digits;
}

QString rowAccessibilityHint(bool accessibilityMode)
{
    return accessibilityMode ? pickerTexts::rowHintAccessibilityMode.toString()
                             : pickerTexts::rowHint.toString();
}

QString rowAccessibilityValue(bool isSelected)
{
    return isSelected ? pickerTexts::selected.toString() : QString();
}

ClipRowPresentation presentClipRow(const ClipboardItem &item, const ClipRowContext &context)
{
    const std::optional<QString> missingMessage =
        ClipboardItem::missingFilesMessage(item.missingFileURLs());

    ClipRowPresentation row;
    row.title = displayTitle(item);
    if (missingMessage)
        row.sourceText = *missingMessage;
    else if (item.sourceApplicationName())
        row.sourceText = *item.sourceApplicationName();
    else if (item.subtitle())
        row.sourceText = *item.subtitle();
    else
        row.sourceText = kindWord(item.kind());
    row.showsMissingFileSymbol = missingMessage.has_value();
    row.dateText = relativeDateText(item.lastCopiedAt(), context.now, RelativeDateStyle::compact,
                                    context.locale);
    row.isPinned = item.isPinned();
    if (item.snippet())
        row.stateSymbol = RowStateSymbol::snippet;
    else if (item.recognizedText())
        row.stateSymbol = RowStateSymbol::recognizedText;
    if (context.shortcutNumber)
        row.shortcutBadge = shortcutBadgeText(*context.shortcutNumber, context.searching);
    row.accessibilityLabel = accessibilityLabel(item, context, missingMessage.has_value());
    return row;
}

QString rowAccessibilityLabel(const ClipboardItem &item, const ClipRowContext &context)
{
    return accessibilityLabel(item, context, item.missingFileURLs().has_value());
}

} // namespace pellora
