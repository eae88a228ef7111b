// The actions over the bridge: reaching the application, the entity and its query, the
// choices and shortcuts as data, pause and resume, clearing recent history, and the
// identifiers and command lines automation accepts.
#include "AutomationFixture.h"

#include "automation/PelloraAutomationService.h"
#include "automation/PelloraIntents.h"
#include "automation/bus/AutomationTexts.h"
#include "automation/client/IntentCommandLine.h"
#include "automation/client/PelloraShortcutsProvider.h"
#include "model/ClipboardDataError.h"
#include "storage/HistoryStoreTexts.h"

#include <QSet>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace pellora::automationtest {
namespace {

using Case = PelloraIntentError::Case;

class IntentActionsTest : public AutomationTest {};

PelloraItemEntity entityOf(const QUuid &id)
{
    return {.id = id, .kind = ClipboardItem::Kind::text, .copiedAt = {}, .isPinned = false};
}

TEST_F(IntentActionsTest, EveryActionNeedsTheApplication)
{
    // Nothing assigned yet (or the objects are gone).
    PelloraIntentBridge::shared().assign(nullptr, nullptr);
    const std::function<void()> actions[] = {
        [] { GetLatestClipIntent().perform(); },
        [] { SearchClipboardHistoryIntent{u"x"_qs}.perform(); },
        [] {
            CreatePinnedClipboardItemIntent{u"x"_qs, {}, false, {}, {}}.perform();
        },
        [] { PausePelloraMonitoringIntent().perform(); },
        [] { ResumePelloraMonitoringIntent().perform(); },
        [] { ClearRecentPelloraHistoryIntent().perform(); },
        [] { PelloraItemEntityQuery().entitiesFor({QUuid::createUuid()}); },
        [] { PelloraItemEntityQuery().entitiesMatching(u""_qs); },
    };
    for (const auto &action : actions)
        EXPECT_EQ(intentErrorOf(action), Case::appUnavailable);
    std::optional<Case> transfer;
    CopyOrPasteClipboardItemIntent{}.perform(
        [&](std::exception_ptr error) { transfer = intentErrorOf(error); });
    EXPECT_EQ(transfer, Case::appUnavailable);
    EXPECT_TRUE(PelloraItemEntityQuery().suggestedEntities().isEmpty());

    // A view model whose object is gone reads as empty.
    makeReachableModel();
    viewModel.reset();
    EXPECT_EQ(PelloraIntentBridge::shared().viewModel(), nullptr);
}

TEST_F(IntentActionsTest, APasteWithoutThePasterCopiesNothing)
{
    makeReachableModel({textItem(u"kept"_qs, clock.now())});
    const QUuid id = clipTitled(u"kept"_qs).id();
    PelloraIntentBridge::shared().assign(viewModel.get(), nullptr);
    const std::int64_t before = pasteboard.changeCount();

    std::optional<Case> pasted = Case::operationFailed;
    CopyOrPasteClipboardItemIntent{entityOf(id), PelloraIntentTransferAction::paste}.perform(
        [&](std::exception_ptr error) { pasted = intentErrorOf(error); });
    EXPECT_EQ(pasted, Case::appUnavailable);
    EXPECT_EQ(pasteboard.changeCount(), before);

    // A copy needs no paster.
    std::optional<Case> copied = Case::operationFailed;
    CopyOrPasteClipboardItemIntent{entityOf(id), PelloraIntentTransferAction::copy}.perform(
        [&](std::exception_ptr error) { copied = intentErrorOf(error); });
    EXPECT_EQ(copied, std::nullopt);
    EXPECT_EQ(pasteboardText(), u"kept"_qs);
}

TEST_F(IntentActionsTest, TheQueryAnswersFiftyNewestInHistoryOrder)
{
    ViewModel &model = makeReachableModel(numberedItems(60, clock.now()));
    QList<QUuid> all;
    for (const ClipboardItem &item : model.clips())
        all.prepend(item.id()); // oldest first
    const QList<PelloraItemEntity> entities = PelloraItemEntityQuery().entitiesFor(all);
    ASSERT_EQ(entities.size(), 50);
    for (qsizetype index = 0; index < 50; ++index)
        EXPECT_EQ(entities.at(index).id, model.clips().at(index).id());

    EXPECT_EQ(SearchClipboardHistoryIntent{u""_qs}.perform(), entities);
    EXPECT_TRUE(SearchClipboardHistoryIntent{u"no such words"_qs}.perform().isEmpty());
    EXPECT_EQ(intentErrorOf([] {
                  SearchClipboardHistoryIntent{QString(ViewModel::maximumIntentTextBytes + 1, u'q')}
                      .perform();
              }),
              Case::textTooLong);
}

TEST_F(IntentActionsTest, TheEntityShowsOnlyItsKindAndDate)
{
    const Date copied =
        Date::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7), QTimeZone::utc()));
    const PelloraIntentItemDescriptor descriptor{
        .id = QUuid::createUuid(), .kind = ClipboardItem::Kind::richText, .copiedAt = copied};
    const PelloraItemEntity entity = PelloraItemEntity::from(descriptor);
    EXPECT_EQ(entity.title(), u"Clipboard Item"_qs);
    EXPECT_EQ(PelloraItemEntity::typeDisplayName(), u"Clipboard Item"_qs);
    EXPECT_EQ(entity.subtitle(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()),
              u"Rich Text \u00B7 Mar 5, 2026, 2:07\u202FPM"_qs);
    EXPECT_TRUE(entity.subtitle(QLocale(QLocale::German, QLocale::Germany), QTimeZone::utc())
                    .startsWith(u"Rich Text \u00B7 05.03.2026"_qs));

    PelloraIntentItemDescriptor pinned = descriptor;
    pinned.isPinned = true;
    EXPECT_NE(pinned, descriptor);
    EXPECT_EQ(QSet<PelloraIntentItemDescriptor>({descriptor, descriptor, pinned}).size(), 2);
}

TEST_F(IntentActionsTest, ChoicesKeepTheirRawValuesAndTitles)
{
    struct Row {
        QString raw;
        QString title;
    };
    const auto check = [](const auto &all, const std::vector<Row> &rows, auto fromRaw) {
        ASSERT_EQ(all.size(), rows.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            EXPECT_EQ(rawValue(all[index]), rows[index].raw);
            EXPECT_EQ(caseTitle(all[index]), rows[index].title);
            EXPECT_EQ(fromRaw(rows[index].raw), all[index]);
            // Exactly the raw value: no other case, no surrounding blanks.
            EXPECT_FALSE(fromRaw(rows[index].raw.toUpper()).has_value());
            EXPECT_FALSE(fromRaw(rows[index].raw + u" "_qs).has_value());
        }
    };
    check(allTransferActions, {{u"copy"_qs, u"Copy"_qs}, {u"paste"_qs, u"Paste"_qs}},
          transferActionFromRawValue);
    check(allPauseDurations,
          {{u"fifteenMinutes"_qs, u"15 Minutes"_qs},
           {u"oneHour"_qs, u"One Hour"_qs},
           {u"indefinitely"_qs, u"Indefinitely"_qs}},
          pauseDurationFromRawValue);
    check(allClearRanges,
          {{u"fiveMinutes"_qs, u"Last 5 Minutes"_qs},
           {u"fifteenMinutes"_qs, u"Last 15 Minutes"_qs},
           {u"sixtyMinutes"_qs, u"Last 60 Minutes"_qs}},
          clearRangeFromRawValue);
    EXPECT_EQ(historyClearRange(PelloraIntentClearRange::sixtyMinutes),
              HistoryClearRange::lastSixtyMinutes);
    EXPECT_EQ(capturePauseChoice(PelloraIntentPauseDuration::oneHour), CapturePauseChoice::oneHour);
    EXPECT_TRUE(pastes(PelloraIntentTransferAction::paste));
}

TEST_F(IntentActionsTest, FourShortcutsNameTheApplication)
{
    const std::vector<AppShortcut> shortcuts = PelloraShortcutsProvider::appShortcuts();
    QStringList phrases;
    QStringList titles;
    QStringList actions;
    for (const AppShortcut &shortcut : shortcuts) {
        phrases.append(QString::fromStdString(shortcut.phrase("Pellora")));
        titles.append(QString::fromStdString(shortcut.shortTitle));
        actions.append(QString::fromStdString(shortcut.actionTitle));
    }
    EXPECT_EQ(phrases, (QStringList{u"Get latest clip in Pellora"_qs, u"Search Pellora history"_qs,
                                    u"Pause Pellora"_qs, u"Resume Pellora"_qs}));
    EXPECT_EQ(titles, (QStringList{u"Latest Clip"_qs, u"Search History"_qs, u"Pause Monitoring"_qs,
                                   u"Resume Monitoring"_qs}));
    // Each names the action it runs by that action's own title.
    EXPECT_EQ(actions,
              (QStringList{GetLatestClipIntent::title(), SearchClipboardHistoryIntent::title(),
                           PausePelloraMonitoringIntent::title(),
                           ResumePelloraMonitoringIntent::title()}));
    EXPECT_EQ(shortcuts.front().actionTitle, "Get Latest Clipboard Item");
    EXPECT_TRUE(IntentCommandLine::shortcutList().starts_with(
        "Get latest clip in Pellora\tLatest Clip\tpellora --intent latest\n"));
}

TEST_F(IntentActionsTest, PauseIndefinitelyThenResume)
{
    ViewModel &model = makeReachableModel();
    PausePelloraMonitoringIntent{PelloraIntentPauseDuration::indefinitely}.perform();
    EXPECT_TRUE(model.isPausedIndefinitely());
    EXPECT_FALSE(model.pauseUntil().has_value());
    EXPECT_EQ(defaults.boolValue(u"privacy.isPausedIndefinitely"_qs), true);

    ResumePelloraMonitoringIntent().perform();
    EXPECT_FALSE(model.isPausedIndefinitely());
    EXPECT_FALSE(model.pauseUntil().has_value());
    EXPECT_EQ(defaults.boolValue(u"privacy.isPausedIndefinitely"_qs), false);

    PausePelloraMonitoringIntent{PelloraIntentPauseDuration::oneHour}.perform();
    EXPECT_EQ(model.pauseUntil(), clock.now().adding(3600));
    EXPECT_FALSE(model.isPausedIndefinitely());
    EXPECT_EQ(defaults.dateValue(u"privacy.pauseUntil"_qs), clock.now().adding(3600));
}

TEST_F(IntentActionsTest, ClearingRecentHistoryKeepsPinnedAndOlderItems)
{
    ClipboardItem pinned = textItem(u"pinned ten minutes ago"_qs, clock.now().adding(-600));
    ViewModel &model =
        makeReachableModel({textItem(u"two hours ago"_qs, clock.now().adding(-7200)), pinned,
                            textItem(u"ten minutes ago"_qs, clock.now().adding(-599))});
    model.togglePin(clipTitled(u"pinned ten minutes ago"_qs));

    ClearRecentPelloraHistoryIntent{PelloraIntentClearRange::sixtyMinutes}.perform();
    EXPECT_EQ(viewmodeltest::titles(model.clips()),
              (QStringList{u"pinned ten minutes ago"_qs, u"two hours ago"_qs}));
    EXPECT_EQ(store->listClips().size(), 2);
}

TEST_F(IntentActionsTest, ClearingReportsAFailedOrMissingStore)
{
    ViewModel &model = makeReachableModel({textItem(u"recent"_qs, clock.now())});
    fileSystem.failAlways(FileSystemStep::writeFileAtomically);
    EXPECT_EQ(intentErrorOf([] {
                  ClearRecentPelloraHistoryIntent{PelloraIntentClearRange::fiveMinutes}.perform();
              }),
              Case::operationFailed);
    EXPECT_TRUE(model.persistenceError().has_value());
    fileSystem.clearFaults();

    PelloraIntentBridge::shared().assign(&makeViewModelWithoutHistory(), &paster);
    EXPECT_EQ(intentErrorOf([] { ClearRecentPelloraHistoryIntent().perform(); }),
              Case::appUnavailable);
}

// A refused clear or copy says what failed, in the words of what failed (the history, the
// clipboard) after the failure's own text, as a refused creation does: here a clear whose
// journal line the disk refuses, and a copy the clipboard refuses.
TEST_F(IntentActionsTest, ARefusedClearOrCopySaysWhatFailed)
{
    ViewModel &model = makeReachableModel({textItem(u"recent"_qs, clock.now())});
    const QUuid id = clipTitled(u"recent"_qs).id();
    const auto answerTo = [](const std::function<void()> &request) {
        try {
            request();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            return PelloraAutomationService::errorName(error) + u": "_qs +
                   PelloraAutomationService::errorMessage(error);
        }
        return QString();
    };
    const QString failed = u"qen.pellora.Automation.Error.OperationFailed: "_qs +
                           PelloraIntentError::description(Case::operationFailed) + u' ';

    // A journal's first line is written with its header, whole; later ones are appended.
    store->saveInBackground({});
    fileSystem.failAlways(FileSystemStep::writeFileAtomically, EIO, u"History.journal"_qs);
    fileSystem.failAlways(FileSystemStep::appendToFile, EIO, u"History.journal"_qs);
    const QString cleared = answerTo(
        [] { ClearRecentPelloraHistoryIntent{PelloraIntentClearRange::fiveMinutes}.perform(); });
    EXPECT_TRUE(cleared.startsWith(failed + historyStoreTexts().cannotWriteManifest))
        << cleared.toStdString();
    // The reason in plain words, without the history's own file names.
    EXPECT_FALSE(cleared.contains(u"History.journal"_qs)) << cleared.toStdString();
    EXPECT_TRUE(cleared.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << cleared.toStdString();
    fileSystem.clearFaults();
    EXPECT_EQ(viewmodeltest::titles(model.clips()), QStringList{u"recent"_qs});

    pasteboard.refuseNextWrite();
    EXPECT_EQ(
        answerTo([&] {
            CopyOrPasteClipboardItemIntent{entityOf(id), PelloraIntentTransferAction::copy}.perform(
                [](const std::exception_ptr &error) {
                    if (error)
                        std::rethrow_exception(error);
                });
        }),
        failed + ClipboardDataError::pasteboardWriteFailed().errorDescription());
}

TEST_F(IntentActionsTest, IdentifiersAreReadStrictly)
{
    const QUuid id = QUuid::fromString(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs);
    EXPECT_EQ(parseItemIdentifier(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs), id);
    EXPECT_EQ(parseItemIdentifier(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_qs), id);
    for (const QString &malformed :
         {u""_qs, u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_qs,
          u" 6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs, u"6F9619FF-8B86-D011-B42D-00C04FC964FF\n"_qs,
          u"6F9619FF8B86D011B42D00C04FC964FF"_qs, u"6F9619FF-8B86-D011-B42D-00C04FC964FG"_qs,
          u"00000000-0000-0000-0000-000000000000"_qs, u"not an id"_qs}) {
        EXPECT_FALSE(parseItemIdentifier(malformed).has_value()) << malformed.toStdString();
    }
}

TEST_F(IntentActionsTest, CommandLinesBecomeServiceCalls)
{
    using Call = IntentCommandLine::Call;
    using Words = std::vector<std::string>;
    struct Row {
        Words words;
        std::string method;
        std::vector<IntentCommandLine::Argument> arguments;
    } rows[] = {
        {{"latest"}, "GetLatestClip", {}},
        {{"search", "two words"}, "SearchClipboardHistory", {"two words"}},
        {{"paste", "ID"}, "CopyOrPasteClipboardItem", {"ID", "paste"}},
        {{"copy", "ID"}, "CopyOrPasteClipboardItem", {"ID", "copy"}},
        {{"create", "text"}, "CreatePinnedClipboardItem", {"text", "", false, "", ""}},
        {{"create", "text", "--keyword", "kw", "--snippet", "--title", "T", "--folder", "F"},
         "CreatePinnedClipboardItem",
         {"text", "T", true, "F", "kw"}},
        {{"pause", "oneHour"}, "PausePelloraMonitoring", {"oneHour"}},
        {{"resume"}, "ResumePelloraMonitoring", {}},
        {{"clear", "fiveMinutes"}, "ClearRecentPelloraHistory", {"fiveMinutes"}},
    };
    for (const Row &row : rows) {
        const IntentCommandLine::Request request = IntentCommandLine::parse(row.words);
        ASSERT_TRUE(std::holds_alternative<Call>(request)) << row.words.front();
        EXPECT_EQ(std::get<Call>(request).method, row.method);
        EXPECT_EQ(std::get<Call>(request).arguments, row.arguments) << row.words.front();
    }
    const auto fromInput = IntentCommandLine::parse({"create", "-"});
    EXPECT_TRUE(std::get<Call>(fromInput).readsStandardInput);
    EXPECT_TRUE(std::holds_alternative<IntentCommandLine::ListShortcuts>(
        IntentCommandLine::parse({"--list"})));
    for (const Words &misused :
         {Words{}, Words{"latest", "extra"}, Words{"search"}, Words{"create", "t", "--title"},
          Words{"unknown"}, Words{"create", "t", "--colour", "red"}}) {
        EXPECT_TRUE(
            std::holds_alternative<IntentCommandLine::Misuse>(IntentCommandLine::parse(misused)))
            << misused.size();
    }
}

} // namespace
} // namespace pellora::automationtest
