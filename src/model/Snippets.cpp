#include "model/Snippets.h"

#include "platform/text/DateText.h"
#include "platform/text/Text.h"

namespace pellora {

namespace {

const QString cursorMark = QStringLiteral("{{cursor}}");

// Fills the placeholders of one stretch of the template, in the order date, time, clipboard,
// so placeholders that arrive with the clipboard text stay as they are.
QString fillPlaceholders(QString text, const QString &date, const QString &time,
                         const QString &clipboard)
{
    text.replace(QLatin1String("{{date}}"), date);
    text.replace(QLatin1String("{{time}}"), time);
    text.replace(QLatin1String("{{clipboard}}"), clipboard);
    return text;
}

} // namespace

SnippetExpansion expandSnippetTemplate(const QString &snippetTemplate,
                                       const SnippetExpansionContext &context)
{
    // A date formatter is costly to make: only for templates that show the date or time.
    const QString date = snippetTemplate.contains(QLatin1String("{{date}}"))
                             ? formattedDate(context.date, DateTextStyle::abbreviated,
                                             DateTextStyle::omitted, context.locale,
                                             context.calendar.timeZone,
                                             context.calendar.identifier)
                             : QString();
    const QString time = snippetTemplate.contains(QLatin1String("{{time}}"))
                             ? formattedDate(context.date, DateTextStyle::omitted,
                                             DateTextStyle::shortened, context.locale,
                                             context.calendar.timeZone,
                                             context.calendar.identifier)
                             : QString();
    const QString clipboard = context.clipboardContent.value_or(QString());

    // Placeholders never overlap the mark (each starts with "{{" and ends with "}}"), so filling
    // the two sides apart gives the same text as filling the whole, and the clipboard text
    // cannot move or fake the mark.
    const qsizetype mark = snippetTemplate.indexOf(cursorMark);
    if (mark < 0)
        return {fillPlaceholders(snippetTemplate, date, time, clipboard), 0};
    const QString before = fillPlaceholders(snippetTemplate.left(mark), date, time, clipboard);
    const QString after =
        fillPlaceholders(snippetTemplate.mid(mark + cursorMark.size()), date, time, clipboard);
    return {before + after, text::graphemeCount(after)};
}

bool isFocusedElementSecureTextField(const std::optional<FocusedElementAttributes> &focused)
{
    if (!focused)
        return true;
    if (!focused->role && !focused->subrole)
        return true;
    if (focused->subrole && *focused->subrole == secureTextFieldRole)
        return true;
    if (focused->role)
        return *focused->role == secureTextFieldRole;
    return false;
}

std::optional<QString> trimmedNonEmpty(QStringView text)
{
    QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace pellora
