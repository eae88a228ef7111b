#include "model/Snippets.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

// 2026-03-05 14:07:09 UTC.
const Date expansionDate =
    Date::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC));

SnippetExpansionContext context(std::optional<QString> clipboard = std::nullopt)
{
    SnippetExpansionContext result;
    result.date = expansionDate;
    result.clipboardContent = std::move(clipboard);
    result.calendar = SnippetCalendar{QStringLiteral("gregorian"), QTimeZone::utc()};
    result.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return result;
}

// ICU writes a narrow no-break space before the day period.
const QString usTime = QStringLiteral("2:07\u202FPM");

TEST(SnippetExpansionTest, FillsDateTimeAndClipboardInTheContextsCalendarAndLocale)
{
    struct Case {
        QString snippetTemplate;
        std::optional<QString> clipboard;
        QString text;
        qsizetype offset;
    };
    const Case cases[] = {
        {"Plain text, no placeholders {x}", "clip", "Plain text, no placeholders {x}", 0},
        {"{{date}} and {{date}}", std::nullopt, "Mar 5, 2026 and Mar 5, 2026", 0},
        {"at {{time}}", std::nullopt, "at " + usTime, 0},
        {"[{{clipboard}}]", "copied", "[copied]", 0},
        {"[{{clipboard}}]", std::nullopt, "[]", 0},
        {"{{Date}} {{ date }} {{DATE}}", std::nullopt, "{{Date}} {{ date }} {{DATE}}", 0},
        {"", "x", "", 0},
        // Placeholders that arrive with the clipboard text are the user's data.
        {"{{clipboard}}", "{{date}} {{time}} {{clipboard}}", "{{date}} {{time}} {{clipboard}}", 0},
    };
    for (const Case &c : cases) {
        const SnippetExpansion expansion =
            expandSnippetTemplate(c.snippetTemplate, context(c.clipboard));
        EXPECT_EQ(expansion.text, c.text) << c.snippetTemplate.toStdString();
        EXPECT_EQ(expansion.cursorOffset, c.offset) << c.snippetTemplate.toStdString();
    }
}

TEST(SnippetExpansionTest, TheFirstCursorMarkIsRemovedAndCountsUserPerceivedCharacters)
{
    struct Case {
        QString snippetTemplate;
        QString text;
        qsizetype offset;
    };
    const Case cases[] = {
        {"Hello {{cursor}}", "Hello ", 0},
        {"Hello {{cursor}}!", "Hello !", 1},
        {"({{cursor}}👨‍👩‍👧‍👦)", "(👨‍👩‍👧‍👦)", 2},
        {"e{{cursor}}\u0301\U0001F1E9\U0001F1EA", "e\u0301\U0001F1E9\U0001F1EA", 2},
        {"a{{cursor}}b{{cursor}}c", "ab{{cursor}}c", 12},
        {"{{cursor}}{{date}}", "Mar 5, 2026", 11},
        {"{{cursor}}\r\n", "\r\n", 1},
        {"{{Cursor}}x", "{{Cursor}}x", 0},
    };
    for (const Case &c : cases) {
        const SnippetExpansion expansion = expandSnippetTemplate(c.snippetTemplate, context());
        EXPECT_EQ(expansion, (SnippetExpansion{c.text, c.offset}))
            << c.snippetTemplate.toStdString();
    }
}

TEST(SnippetExpansionTest, ACursorMarkInTheClipboardTextIsDataNotTheMark)
{
    // The template has no mark: the clipboard's "{{cursor}}" is pasted as it stands.
    EXPECT_EQ(expandSnippetTemplate("Re: {{clipboard}} end", context("a {{cursor}} b")),
              (SnippetExpansion{"Re: a {{cursor}} b end", 0}));
    // The template's own mark wins even when the clipboard text before it holds one.
    EXPECT_EQ(expandSnippetTemplate("{{clipboard}}|{{cursor}}!", context("x{{cursor}}y")),
              (SnippetExpansion{"x{{cursor}}y|!", 1}));
    // Text after the mark counts, clipboard text included.
    EXPECT_EQ(expandSnippetTemplate("{{cursor}}{{clipboard}}", context("{{cursor}}")),
              (SnippetExpansion{"{{cursor}}", 10}));
    // A mark that would only appear once the clipboard text is in is no mark either.
    EXPECT_EQ(expandSnippetTemplate("{{cur{{clipboard}}sor}}", context("")),
              (SnippetExpansion{"{{cursor}}", 0}));
}

TEST(SnippetExpansionTest, DatesFollowTheContextsTimeZoneCalendarAndLocale)
{
    SnippetExpansionContext tokyo = context();
    tokyo.calendar.timeZone = QTimeZone("Asia/Tokyo");
    EXPECT_EQ(expandSnippetTemplate("{{date}} {{time}}", tokyo).text, "Mar 5, 2026 11:07\u202FPM");

    SnippetExpansionContext german = context();
    german.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(expandSnippetTemplate("{{date}} {{time}}", german).text, "05.03.2026 14:07");

    SnippetExpansionContext buddhist = context();
    buddhist.calendar.identifier = QStringLiteral("buddhist");
    EXPECT_TRUE(expandSnippetTemplate("{{date}}", buddhist).text.contains("2569"));
}

TEST(SecureTextFieldTest, FailsClosedOnEveryDoubt)
{
    const QString secure = secureTextFieldRole.toString();
    struct Case {
        std::optional<FocusedElementAttributes> focused;
        bool secure;
    };
    const Case cases[] = {
        {FocusedElementAttributes{"text", secure}, true},
        {FocusedElementAttributes{secure, std::nullopt}, true},
        {FocusedElementAttributes{"text", std::nullopt}, false},
        {FocusedElementAttributes{std::nullopt, "search field"}, false},
        {FocusedElementAttributes{secure, "search field"}, true},
        {FocusedElementAttributes{std::nullopt, std::nullopt}, true},
        {std::nullopt, true}, // unreachable, no permission or no focused element
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isFocusedElementSecureTextField(c.focused), c.secure)
            << (c.focused && c.focused->role ? c.focused->role->toStdString() : "-") << " / "
            << (c.focused && c.focused->subrole ? c.focused->subrole->toStdString() : "-");
    }
}

TEST(TrimmedNonEmptyTest, TrimsWhitespaceAndNewlinesAtBothEndsOnly)
{
    EXPECT_EQ(trimmedNonEmpty(u" \n \r\n "), std::nullopt);
    EXPECT_EQ(trimmedNonEmpty(u""), std::nullopt);
    EXPECT_EQ(trimmedNonEmpty(u"\u00A0\u2028\u3000"), std::nullopt);
    EXPECT_EQ(trimmedNonEmpty(u"\tword\t"), "word");
    EXPECT_EQ(trimmedNonEmpty(u"  two  words \n"), "two  words");
    EXPECT_EQ(trimmedNonEmpty(u"\u200Bzero width\u200B"), "\u200Bzero width\u200B");
}

} // namespace
} // namespace pellora
