// The picker's texts and show/hide rules, without any widget.
#include "picker/PickerPresentation.h"
#include "PickerFixture.h"
#include "picker/AppPalette.h"
#include "picker/ClipRowPresentation.h"
#include "picker/RelativeDateText.h"
#include "viewmodel/ViewModel.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using pickertest::ItemSpec;
using pickertest::makeItem;

const Date now = Date::fromSecondsSinceReferenceDate(800000000.0);
const QLocale english(QLocale::English, QLocale::UnitedStates);

ClipRowContext context(int position, std::optional<int> shortcut, bool accessibilityMode)
{
    ClipRowContext result;
    result.position = position;
    result.shortcutNumber = shortcut;
    result.accessibilityMode = accessibilityMode;
    result.now = now;
    result.locale = english;
    return result;
}

TEST(ClipRowLabel, ReadsEveryPartInOrderAndLeavesOutWhatDoesNotApply)
{
    struct Case {
        const char *name;
        ItemSpec spec;
        int position;
        std::optional<int> shortcut;
        bool accessibilityMode;
        QString label;
    };
    const QString missingPath = u"/nonexistent/pellora-picker/report.pdf"_qs;
    const Case cases[] = {
        {"plain text with source and shortcut",
         {.title = u"Hello"_qs,
          .minutesAgo = 5,
          .application = u"Firefox"_qs,
          .applicationId = u"firefox"_qs},
         0,
         1,
         false,
         u"Result 1, Text, Hello, Shortcut 1, From Firefox, 5 minutes ago"_qs},
        {"accessibility mode never reads the shortcut",
         {.title = u"Hello"_qs, .minutesAgo = 5, .application = u"Firefox"_qs},
         0,
         1,
         true,
         u"Result 1, Text, Hello, From Firefox, 5 minutes ago"_qs},
        {"untitled image reads its kind twice",
         {.title = u""_qs, .kind = ClipboardItem::Kind::image, .minutesAgo = 120},
         0,
         std::nullopt,
         false,
         u"Result 1, Image, Image, 2 hours ago"_qs},
        {"several items, pinned snippet",
         {.title = u"Sig"_qs,
          .minutesAgo = 24 * 60,
          .pinned = true,
          .snippet = true,
          .payloadCount = 3},
         4,
         std::nullopt,
         false,
         u"Result 5, Text, Sig, yesterday, 3 items, Pinned, Snippet"_qs},
        {"missing file",
         {.title = u"report.pdf"_qs,
          .kind = ClipboardItem::Kind::file,
          .minutesAgo = 0,
          .filePath = missingPath},
         2,
         3,
         false,
         u"Result 3, File, report.pdf, Shortcut 3, now, Missing file, paste unavailable"_qs},
        {"recognized text is not mentioned",
         {.title = u"Scan"_qs,
          .kind = ClipboardItem::Kind::image,
          .minutesAgo = 3,
          .recognizedText = u"Total 42"_qs},
         1,
         std::nullopt,
         false,
         u"Result 2, Image, Scan, 3 minutes ago"_qs},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ClipboardItem item = makeItem(testCase.spec, now);
        const ClipRowContext rowContext =
            context(testCase.position, testCase.shortcut, testCase.accessibilityMode);
        EXPECT_EQ(presentClipRow(item, rowContext).accessibilityLabel, testCase.label);
        EXPECT_EQ(rowAccessibilityLabel(item, rowContext), testCase.label);
    }
}

TEST(ClipRowPresentation, SourceLineSymbolsAndBadge)
{
    const QString missingPath = u"/nonexistent/pellora-picker/a.txt"_qs;
    const ClipboardItem missing = makeItem({.title = u"a.txt"_qs,
                                            .kind = ClipboardItem::Kind::file,
                                            .application = u"Files"_qs,
                                            .filePath = missingPath},
                                           now);
    ClipRowPresentation row = presentClipRow(missing, context(0, 2, false));
    EXPECT_TRUE(row.showsMissingFileSymbol);
    EXPECT_EQ(row.sourceText, u"Missing file: "_qs + missingPath);
    EXPECT_EQ(row.shortcutBadge, u"2"_qs);

    ClipRowContext searching = context(0, 2, false);
    searching.searching = true;
    const ClipboardItem both =
        makeItem({.title = u"x"_qs, .snippet = true, .recognizedText = u""_qs}, now);
    row = presentClipRow(both, searching);
    EXPECT_EQ(row.stateSymbol, RowStateSymbol::snippet);
    EXPECT_EQ(row.shortcutBadge, u"Alt+2"_qs);
    EXPECT_EQ(row.sourceText, u"Text"_qs);
    EXPECT_FALSE(row.showsMissingFileSymbol);

    const ClipboardItem recognized = makeItem({.title = u"x"_qs, .recognizedText = u""_qs}, now);
    EXPECT_EQ(presentClipRow(recognized, context(0, std::nullopt, false)).stateSymbol,
              RowStateSymbol::recognizedText);
    EXPECT_TRUE(
        presentClipRow(recognized, context(0, std::nullopt, false)).shortcutBadge.isEmpty());

    const ClipboardItem spaces = makeItem({.title = u"   "_qs}, now);
    EXPECT_EQ(displayTitle(spaces), u"   "_qs);
}

TEST(ClipRowPresentation, ActionsFollowTheItem)
{
    using A = ClipboardItemAction;
    const auto actionsOf = [](const ItemSpec &spec) { return ViewModel::availableActions(makeItem(spec, now)); };
    EXPECT_EQ(
        actionsOf({.title = u"https://example.org/a"_qs}),
        (QList<A>{A::paste, A::pastePlainText, A::copy, A::preview, A::edit, A::addToQueue,
                  A::transform, A::convertToSnippet, A::togglePin, A::openURL, A::deleteItem}));
    EXPECT_FALSE(
        actionsOf({.title = u"https://example.org/a"_qs, .payloadCount = 2}).contains(A::openURL));
    EXPECT_FALSE(actionsOf({.title = u"mailto:a@example.org"_qs}).contains(A::openURL));
    const QList<A> missing = actionsOf({.title = u"f"_qs,
                                        .kind = ClipboardItem::Kind::file,
                                        .filePath = u"/nonexistent/pellora/f"_qs});
    for (A absent : {A::paste, A::pastePlainText, A::copy, A::addToQueue})
        EXPECT_FALSE(missing.contains(absent));
    EXPECT_TRUE(missing.contains(A::revealInFileManager));
}

TEST(ClipRowPresentation, SelectionStyleHintValueAndIdentifier)
{
    EXPECT_EQ(rowSelectionStyle(false, false), RowSelectionStyle::none);
    EXPECT_EQ(rowSelectionStyle(false, true), RowSelectionStyle::none);
    EXPECT_EQ(rowSelectionStyle(true, false), RowSelectionStyle::leadingBar);
    EXPECT_EQ(rowSelectionStyle(true, true), RowSelectionStyle::outlined);
    EXPECT_EQ(rowAccessibilityHint(false), u"Press Return to paste or Ctrl+K for actions"_qs);
    EXPECT_EQ(rowAccessibilityHint(true),
              u"Press Return to paste. Press the Menu key for more actions."_qs);
    EXPECT_EQ(rowAccessibilityValue(true), u"Selected"_qs);
    EXPECT_EQ(rowAccessibilityValue(false), QString());
    EXPECT_EQ(clipAccessibilityIdentifier(
                  QUuid::fromString(u"{6f1c2e8a-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"_qs)),
              u"pellora.clip.6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B"_qs);
}

TEST(RelativeDateText, LargestWholeUnitInBothStyles)
{
    struct Case {
        double secondsAgo;
        QString compact;
        QString spoken;
    };
    const Case cases[] = {
        {0, u"now"_qs, u"now"_qs},
        {45, u"45 sec. ago"_qs, u"45 seconds ago"_qs},
        {60, u"1 min. ago"_qs, u"1 minute ago"_qs},
        {3 * 3600 + 59, u"3 hr. ago"_qs, u"3 hours ago"_qs},
        {86400, u"1 day ago"_qs, u"yesterday"_qs},
        {8 * 86400, u"1 wk. ago"_qs, u"last week"_qs},
        {400 * 86400, u"1 yr. ago"_qs, u"last year"_qs},
        {-120, u"in 2 min."_qs, u"in 2 minutes"_qs},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.secondsAgo);
        const Date date = now.adding(-testCase.secondsAgo);
        EXPECT_EQ(relativeDateText(date, now, RelativeDateStyle::compact, english),
                  testCase.compact);
        EXPECT_EQ(relativeDateText(date, now, RelativeDateStyle::spoken, english), testCase.spoken);
    }
}

TEST(HeaderPresentation, CountStatusAndPrivacyMenu)
{
    QLocale::setDefault(english);
    EXPECT_EQ(clipCountText(0), u"0 clips"_qs);
    EXPECT_EQ(clipCountText(1), u"1 clip"_qs);
    EXPECT_EQ(clipCountText(2), u"2 clips"_qs);
    EXPECT_EQ(clipCountText(12000), u"12,000 clips"_qs);

    struct StatusCase {
        AutomaticPasteAvailability availability;
        QString title;
    };
    const StatusCase statuses[] = {
        {AutomaticPasteAvailability::ready, u"Clipboard monitoring is active"_qs},
        {AutomaticPasteAvailability::accessibilityRequired, u"Allow Automatic Pasting"_qs},
        {AutomaticPasteAvailability::restartRequired, u"Checking Key Posting"_qs},
        {AutomaticPasteAvailability::secureInputActive, u"Keyboard Input Is Protected"_qs},
    };
    for (const StatusCase &status : statuses)
        EXPECT_EQ(headerStatusTitle(status.availability, u"Clipboard monitoring is active"_qs),
                  status.title);

    EXPECT_FALSE(headerStatusIsWarning(false, false));
    EXPECT_TRUE(headerStatusIsWarning(false, true));
    EXPECT_TRUE(headerStatusIsWarning(true, false));

    EXPECT_EQ(privacyMenuEntries(true),
              (QList<PrivacyMenuEntry>{PrivacyMenuEntry::resumeImmediately,
                                       PrivacyMenuEntry::ignoreNextCopy}));
    EXPECT_EQ(privacyMenuEntries(false), QList<PrivacyMenuEntry>{PrivacyMenuEntry::ignoreNextCopy});
    EXPECT_EQ(privacyMenuEntryTitle(PrivacyMenuEntry::resumeImmediately), u"Resume Immediately"_qs);
    EXPECT_EQ(privacyMenuEntryTitle(PrivacyMenuEntry::ignoreNextCopy), u"Ignore Next Copy"_qs);
    EXPECT_EQ(privacyMenuAccessibilityLabel(true),
              u"Privacy controls, next copy will be ignored"_qs);
    EXPECT_EQ(privacyMenuAccessibilityLabel(false), u"Privacy controls"_qs);
    EXPECT_EQ(privacyMenuSymbol(true), u"hand.raised.fill"_qs);
    EXPECT_EQ(privacyMenuSymbol(false), u"hand.raised"_qs);
    QLocale::setDefault(QLocale::system());
}

TEST(PlaceholderPresentation, TextsAndButtonsPerAvailability)
{
    using P = PlaceholderButton;
    struct Case {
        AutomaticPasteAvailability availability;
        QString symbol;
        QString explanationStart;
        QList<PlaceholderButtonSpec> buttons;
    };
    const Case cases[] = {
        {AutomaticPasteAvailability::ready,
         u"accessibility"_qs,
         u"Pellora can return to the previous app"_qs,
         {}},
        {AutomaticPasteAvailability::accessibilityRequired,
         u"accessibility"_qs,
         u"Pellora pastes with Ctrl+V sent through XTEST"_qs,
         {{P::allowAccessibility, true}}},
        {AutomaticPasteAvailability::restartRequired,
         u"accessibility"_qs,
         u"Pellora reaches the X server, but key posting through XTEST"_qs,
         {{P::allowAccessibility, true}}},
        {AutomaticPasteAvailability::secureInputActive,
         u"keyboard.badge.ellipsis"_qs,
         u"Another app has enabled Secure Input"_qs,
         {}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(availabilityTitle(testCase.availability).toStdString());
        EXPECT_EQ(placeholderSymbol(testCase.availability), testCase.symbol);
        EXPECT_TRUE(
            availabilityExplanation(testCase.availability).startsWith(testCase.explanationStart));
        EXPECT_EQ(placeholderButtons(testCase.availability), testCase.buttons);
        EXPECT_EQ(placeholderAccessibilityLabel(testCase.availability),
                  u"Automatic paste unavailable. "_qs + availabilityTitle(testCase.availability));
        EXPECT_FALSE(availabilityExplanation(testCase.availability).contains(u"macOS"_qs));
    }
    EXPECT_EQ(placeholderButtonTitle(P::allowAccessibility), u"Check Key Posting Again"_qs);
    EXPECT_TRUE(showsPermissionPlaceholder(AutomaticPasteAvailability::restartRequired, false));
    EXPECT_FALSE(showsPermissionPlaceholder(AutomaticPasteAvailability::restartRequired, true));
    EXPECT_FALSE(showsPermissionPlaceholder(AutomaticPasteAvailability::ready, false));
}

TEST(EmptyStatePresentation, ByMonitoringAndForNoMatches)
{
    EXPECT_EQ(emptyHistoryState(true).title, u"No clips yet"_qs);
    EXPECT_EQ(emptyHistoryState(true).explanation,
              u"Copy text, images, or files and they will appear here."_qs);
    EXPECT_EQ(emptyHistoryState(true).symbol, u"doc.on.clipboard"_qs);
    EXPECT_EQ(emptyHistoryState(false).title, u"Monitoring is paused"_qs);
    EXPECT_EQ(emptyHistoryState(false).explanation,
              u"Resume monitoring in settings to collect new clips."_qs);
    EXPECT_EQ(emptyHistoryState(false).symbol, u"pause.circle"_qs);
    EXPECT_EQ(noMatchingClipsState().title, u"No Matching Clips"_qs);
    EXPECT_EQ(noMatchingClipsState().explanation, u"Try another search or reset the filters."_qs);
}

TEST(FilterPresentation, LabelsBadgeAndSubmenus)
{
    const QList<ClipboardSourceApplication> applications{{u"firefox"_qs, u"Firefox"_qs}};
    struct Case {
        const char *name;
        ClipboardSearchFilters filters;
        QString symbol, accessibility, toolTip, badge, type, source, age, pinned;
    };
    const Case cases[] = {
        {"defaults",
         {},
         u"line.3.horizontal.decrease.circle"_qs,
         u"Filters"_qs,
         u"Filter clipboard history"_qs,
         QString(),
         u"Type: All"_qs,
         u"Source: All"_qs,
         u"Age: Any time"_qs,
         u"Pinned: Any"_qs},
        {"kind, age and pinned",
         {ClipboardItem::Kind::richText, std::nullopt, ClipboardAgeFilter::oneWeek,
          ClipboardPinnedFilter::unpinned},
         u"line.3.horizontal.decrease.circle.fill"_qs,
         u"Filters, 3 active"_qs,
         u"Edit active filters"_qs,
         u"3"_qs,
         u"Type: Rich Text"_qs,
         u"Source: All"_qs,
         u"Age: Past Week"_qs,
         u"Pinned: Unpinned"_qs},
        {"listed source",
         {std::nullopt, u"firefox"_qs, ClipboardAgeFilter::any, ClipboardPinnedFilter::pinned},
         u"line.3.horizontal.decrease.circle.fill"_qs,
         u"Filters, 2 active"_qs,
         u"Edit active filters"_qs,
         u"2"_qs,
         u"Type: All"_qs,
         u"Source: Firefox"_qs,
         u"Age: Any time"_qs,
         u"Pinned: Pinned"_qs},
        {"source no longer listed still counts",
         {std::nullopt, u"org.gone.App"_qs, ClipboardAgeFilter::any, ClipboardPinnedFilter::any},
         u"line.3.horizontal.decrease.circle.fill"_qs,
         u"Filters, 1 active"_qs,
         u"Edit active filters"_qs,
         u"1"_qs,
         u"Type: All"_qs,
         u"Source: All"_qs,
         u"Age: Any time"_qs,
         u"Pinned: Any"_qs},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ClipboardSearchFilters &filters = testCase.filters;
        EXPECT_EQ(filterMenuSymbol(filters), testCase.symbol);
        EXPECT_EQ(filterMenuAccessibilityLabel(filters), testCase.accessibility);
        EXPECT_EQ(filterMenuToolTip(filters), testCase.toolTip);
        EXPECT_EQ(filterBadgeText(filters), testCase.badge);
        EXPECT_EQ(activeFilterCount(filters) > 0, filters.hasActiveFilters());
        EXPECT_EQ(typeSubmenuLabel(filters), testCase.type);
        EXPECT_EQ(sourceSubmenuLabel(filters, applications), testCase.source);
        EXPECT_EQ(ageSubmenuLabel(filters), testCase.age);
        EXPECT_EQ(pinnedSubmenuLabel(filters), testCase.pinned);
    }
    EXPECT_EQ(ageOptionTitle(ClipboardAgeFilter::any), u"Any Date"_qs);
    EXPECT_EQ(pinnedOptionTitle(ClipboardPinnedFilter::any), u"All Items"_qs);
    EXPECT_EQ(searchPlaceholder(true), u"Search clipboard history"_qs);
    EXPECT_EQ(searchPlaceholder(false), u"Hold mode — use ↑ and ↓ to select"_qs);
    EXPECT_FALSE(showsClearButton(QString()));
    EXPECT_TRUE(showsClearButton(u" "_qs));
}

TEST(AppPaletteTest, MembersAreMadeOnceAndDifferInEachScheme)
{
    EXPECT_EQ(&AppPalette::accent(), &AppPalette::accent());
    EXPECT_EQ(AppPalette::accent().name(), u"PelloraAccent"_qs);
    EXPECT_EQ(AppPalette::statusAmber(), QColor::fromRgbF(1.0f, 0.69f, 0.18f));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QColor accent = AppPalette::accent().in(scheme);
        // Legible badge text on the accent, and three state colours told apart.
        const auto contrast = [](QColor a, QColor b) {
            const auto luminance = [](QColor c) {
                const auto channel = [](double v) {
                    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                       0.0722 * channel(c.blueF());
            };
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        EXPECT_GE(contrast(AppPalette::accentForeground().in(scheme), accent), 4.5);
        EXPECT_GE(contrast(AppPalette::secondaryText().in(scheme),
                           AppPalette::windowBackground().in(scheme)),
                  4.5);
        EXPECT_NE(AppPalette::warning().in(scheme), AppPalette::success().in(scheme));
        EXPECT_NE(AppPalette::warning().in(scheme), accent);
    }
    EXPECT_EQ(resolvedColorScheme(PelloraAppearance::system, ColorScheme::dark), ColorScheme::dark);
    EXPECT_EQ(resolvedColorScheme(PelloraAppearance::light, ColorScheme::dark), ColorScheme::light);
    EXPECT_EQ(resolvedColorScheme(PelloraAppearance::dark, ColorScheme::light), ColorScheme::dark);
}

class PickerViewModelReadsTest : public pickertest::PickerTest {};

TEST_F(PickerViewModelReadsTest, ShortcutNumbersSectionsSourcesAndPrivacyStatus)
{
    std::vector<ItemSpec> specs;
    for (int i = 0; i < 11; ++i)
        specs.push_back({.title = u"item %1"_qs.arg(i),
                         .minutesAgo = double(i + 1),
                         .application = i % 2 ? std::optional(u"beta"_qs) : u"Alpha"_qs,
                         .applicationId = i % 2 ? std::optional(u"org.beta"_qs) : std::nullopt,
                         .pinned = i == 3});
    const QList<ClipboardItem> items = setHistory(specs);
    EXPECT_EQ(viewModel->shortcutNumber(items.at(0).id()), 1);
    EXPECT_EQ(viewModel->shortcutNumber(items.at(8).id()), 9);
    EXPECT_EQ(viewModel->shortcutNumber(items.at(9).id()), std::nullopt);
    viewModel->setSearchQuery(u"item 1"_qs); // item 1 and item 10
    EXPECT_EQ(viewModel->shortcutNumber(items.at(10).id()).has_value(), true);

    viewModel->setSearchQuery(QString());
    EXPECT_EQ(viewModel->pinnedVisibleClips().size(), 1);
    EXPECT_EQ(viewModel->unpinnedVisibleClips().size(), 10);

    const QList<ClipboardSourceApplication> sources =
        viewModel->sourceApplications();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources.at(0).name, u"beta"_qs);
    EXPECT_EQ(sources.at(1),
              (ClipboardSourceApplication{u"__pellora_unknown_source__"_qs, u"Unknown Source"_qs}));

    viewModel->setSearchFilters({ClipboardItem::Kind::text, std::nullopt, ClipboardAgeFilter::any,
                                 ClipboardPinnedFilter::any});
    viewModel->setSearchQuery(u"item"_qs);
    viewModel->resetFilters();
    EXPECT_FALSE(viewModel->searchFilters().hasActiveFilters());
    EXPECT_EQ(viewModel->searchQuery(), u"item"_qs);
}

} // namespace
} // namespace pellora
