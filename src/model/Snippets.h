#pragma once

#include "platform/focus/FocusedElement.h"
#include "platform/foundation/Date.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>

namespace pellora {

// The calendar dates are written in: a calendar system and a time zone.
struct SnippetCalendar {
    // A calendar system ("gregorian", "buddhist", "japanese"...); empty: the locale's own.
    QString identifier;
    QTimeZone timeZone = QTimeZone::systemTimeZone();

    // The user's calendar: the locale's own system in the system time zone.
    static SnippetCalendar current() { return SnippetCalendar{}; }
};

// The inputs of one snippet expansion.
struct SnippetExpansionContext {
    Date date;
    // The text on the clipboard; none when it holds no text.
    std::optional<QString> clipboardContent;
    SnippetCalendar calendar = SnippetCalendar::current();
    QLocale locale;
};

struct SnippetExpansion {
    QString text;
    // User-perceived characters from the cursor mark to the end of text; 0 without a mark.
    qsizetype cursorOffset = 0;

    friend bool operator==(const SnippetExpansion &, const SnippetExpansion &) = default;
};

// Fills "{{date}}" (medium date style), "{{time}}" (short time style) and "{{clipboard}}", and
// removes the template's first "{{cursor}}", which marks where the insertion point ends up.
// The mark is looked for in the template only: text that comes from the clipboard is the
// user's data and is never taken as a mark or a placeholder.
SnippetExpansion expandSnippetTemplate(const QString &snippetTemplate,
                                       const SnippetExpansionContext &context);

// Whether the focused element is, or may be, a password field. Fails closed: an unreachable
// service, no focused element or an element without role and subrole all count as one.
bool isFocusedElementSecureTextField(const std::optional<FocusedElementAttributes> &focused);

// The text without whitespace and newlines at both ends; none when nothing is left.
std::optional<QString> trimmedNonEmpty(QStringView text);

} // namespace pellora
