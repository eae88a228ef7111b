#include "model/Snippets.h"

#include "platform/text/Text.h"

#include <memory>
#include <unicode/udat.h>

namespace pellora {

namespace {

const QString cursorMark = QStringLiteral("{{cursor}}");

QByteArray icuLocaleId(const QLocale &locale, const SnippetCalendar &calendar)
{
    QByteArray id = locale.language() == QLocale::C ? QByteArrayLiteral("en_US_POSIX")
                                                    : locale.name().toLatin1();
    if (!calendar.identifier.isEmpty())
        id += "@calendar=" + calendar.identifier.toLatin1();
    return id;
}

struct DateFormatCloser {
    void operator()(UDateFormat *format) const { udat_close(format); }
};

// The date in one of the locale's styles; the empty text if the locale cannot format it.
QString formatDate(Date date, UDateFormatStyle timeStyle, UDateFormatStyle dateStyle,
                   const SnippetExpansionContext &context)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeId = icuLocaleId(context.locale, context.calendar);
    const QString zone = QString::fromLatin1(context.calendar.timeZone.id());
    std::unique_ptr<UDateFormat, DateFormatCloser> format(udat_open(
        timeStyle, dateStyle, localeId.constData(), reinterpret_cast<const UChar *>(zone.utf16()),
        int32_t(zone.size()), nullptr, 0, &status));
    if (U_FAILURE(status))
        return QString();
    const UDate milliseconds = date.unixSeconds() * 1000.0;
    QString text(64, Qt::Uninitialized);
    int32_t length = udat_format(format.get(), milliseconds, reinterpret_cast<UChar *>(text.data()),
                                 int32_t(text.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.resize(length);
        length = udat_format(format.get(), milliseconds, reinterpret_cast<UChar *>(text.data()),
                             int32_t(text.size()), nullptr, &status);
    }
    if (U_FAILURE(status))
        return QString();
    text.resize(length);
    return text;
}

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
                             ? formatDate(context.date, UDAT_NONE, UDAT_MEDIUM, context)
                             : QString();
    const QString time = snippetTemplate.contains(QLatin1String("{{time}}"))
                             ? formatDate(context.date, UDAT_SHORT, UDAT_NONE, context)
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

bool isFocusedElementSecureTextField(FocusedElementReader &reader)
{
    const std::optional<FocusedElementAttributes> focused = reader.focusedElement();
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
