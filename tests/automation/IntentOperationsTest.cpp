// The view model's operations for automation: the newest text, the item listing for queries
// and search, copy and paste by identifier and creating a pinned item or snippet, with the
// "app_intent" event each sends first.
#include "AutomationFixture.h"

#include "storage/HistoryStoreError.h"

#include <gtest/gtest.h>

namespace pellora::automationtest {
namespace {

using Case = PelloraIntentError::Case;

Event appIntent(const QString &action, QVariantMap more = {})
{
    more.insert(u"action"_qs, action);
    return {u"app_intent"_qs, more};
}

QList<QUuid> idsOf(const QList<PelloraIntentItemDescriptor> &descriptors)
{
    QList<QUuid> ids;
    for (const PelloraIntentItemDescriptor &descriptor : descriptors)
        ids.append(descriptor.id);
    return ids;
}

QList<QUuid> idsOf(const QList<ClipboardItem> &items)
{
    QList<QUuid> ids;
    for (const ClipboardItem &item : items)
        ids.append(item.id());
    return ids;
}

class IntentOperationsTest : public AutomationTest {};

TEST_F(IntentOperationsTest, TheLatestTextIsTheFrontItemsPlainText)
{
    ViewModel &empty = makeReachableModel();
    EXPECT_EQ(intentErrorOf([&] { empty.latestClipText(); }), Case::itemUnavailable);

    // An image at the front: its text is unavailable although an older item has text.
    ViewModel &model = makeReachableModel(
        {textItem(u"older text"_qs, clock.now()), imageItem(u"photo"_qs, clock.now().adding(1))});
    EXPECT_EQ(intentErrorOf([&] { model.latestClipText(); }), Case::textUnavailable);

    storeItems({textItem(u"line one\nline two"_qs, clock.now().adding(2))});
    ViewModel &withText = makeReachableModel();
    EXPECT_EQ(withText.latestClipText(), u"line one\nline two"_qs);
    EXPECT_EQ(takeEvents(), std::vector<Event>{appIntent(u"latest_text"_qs)});
}

TEST_F(IntentOperationsTest, ItemsAreListedInHistoryOrderAtMostFifty)
{
    ViewModel &model = makeReachableModel(numberedItems(60, clock.now()));
    const QList<ClipboardItem> &history = model.clips();

    // All 60 identifiers, given oldest first, answer as the 50 newest in history order.
    QList<QUuid> all = idsOf(history);
    std::reverse(all.begin(), all.end());
    EXPECT_EQ(idsOf(model.intentItems(all, u"ignored"_qs)), idsOf(history.first(50)));

    // Deleted and repeated identifiers add nothing; an empty list gives nothing.
    const QList<QUuid> some{history.at(7).id(), QUuid::createUuid(), history.at(2).id(),
                            history.at(7).id()};
    EXPECT_EQ(idsOf(model.intentItems(some, std::nullopt)),
              (QList<QUuid>{history.at(2).id(), history.at(7).id()}));
    EXPECT_TRUE(model.intentItems(QList<QUuid>{}, std::nullopt).isEmpty());

    // An empty query keeps the history order; no list and no query give the newest too.
    EXPECT_EQ(idsOf(model.intentItems(std::nullopt, u""_qs)), idsOf(history.first(50)));
    EXPECT_EQ(idsOf(model.intentItems(std::nullopt, std::nullopt)), idsOf(history.first(50)));

    const auto queryEvent = [](bool hasQuery, bool hasIdentifiers) {
        return appIntent(u"query_items"_qs, {{u"has_query"_qs, int(hasQuery)},
                                             {u"has_identifiers"_qs, int(hasIdentifiers)}});
    };
    EXPECT_EQ(takeEvents(), (std::vector<Event>{queryEvent(true, true), queryEvent(false, true),
                                                queryEvent(false, false), queryEvent(false, false),
                                                queryEvent(false, false)}));
}

TEST_F(IntentOperationsTest, AQueryAnswersInRankingOrder)
{
    ViewModel &model = makeReachableModel({textItem(u"report draft"_qs, clock.now()),
                                           textItem(u"weekly report"_qs, clock.now().adding(1)),
                                           textItem(u"lunch"_qs, clock.now().adding(2))});
    const QList<PelloraIntentItemDescriptor> found = model.intentItems(std::nullopt, u"report"_qs);
    ASSERT_EQ(found.size(), 2);
    // A title that begins with the query ranks first.
    EXPECT_EQ(found.first().id, clipTitled(u"report draft"_qs).id());
    EXPECT_EQ(found.first(), PelloraIntentItemDescriptor::of(clipTitled(u"report draft"_qs)));
    EXPECT_TRUE(model.intentItems(std::nullopt, u"nothing like it"_qs).isEmpty());
}

TEST_F(IntentOperationsTest, CopyByIdentifierWritesEveryRepresentation)
{
    ViewModel &model = makeReachableModel({textItem(u"copied"_qs, clock.now())});
    const QUuid id = clipTitled(u"copied"_qs).id();

    const std::int64_t untouched = pasteboard.changeCount();
    EXPECT_EQ(intentErrorOf([&] { model.copyClipByID(QUuid::createUuid()); }),
              Case::itemUnavailable);
    EXPECT_EQ(pasteboard.changeCount(), untouched);

    model.copyClipByID(id);
    EXPECT_EQ(pasteboardText(), u"copied"_qs);
    EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount());

    pasteboard.refuseNextWrite();
    EXPECT_EQ(intentErrorOf([&] { model.copyClipByID(id); }), Case::operationFailed);
    EXPECT_TRUE(model.persistenceError().has_value());

    const std::vector<Event> events = takeEvents();
    ASSERT_EQ(events.size(), 5u); // each request, and each copy's own report
    EXPECT_EQ(events.at(0), appIntent(u"copy_item"_qs));
    EXPECT_EQ(events.at(1), appIntent(u"copy_item"_qs));
    EXPECT_EQ(events.at(2).name, u"clipboard_action"_qs);
}

TEST_F(IntentOperationsTest, PasteByIdentifierCopiesThenPostsTheKeystroke)
{
    ViewModel &model = makeReachableModel({textItem(u"pasted"_qs, clock.now())});
    const QUuid id = clipTitled(u"pasted"_qs).id();
    std::vector<std::optional<Case>> outcomes;
    const auto record = [&](std::exception_ptr error) { outcomes.push_back(intentErrorOf(error)); };

    const std::int64_t before = pasteboard.changeCount();
    model.pasteClipByID(QUuid::createUuid(), paster, record);
    EXPECT_EQ(pasteboard.changeCount(), before); // nothing written for an unknown item

    model.pasteClipByID(id, paster, record);
    EXPECT_EQ(pastesPosted, 1);

    // Keystrokes not allowed: the item stays on the pasteboard, and the request fails.
    pasteAccessGranted = false;
    pasteboard.clearContents();
    model.pasteClipByID(id, paster, record);
    EXPECT_EQ(pasteboardText(), u"pasted"_qs);
    EXPECT_EQ(pastesPosted, 1);

    EXPECT_EQ(outcomes, (std::vector<std::optional<Case>>{Case::itemUnavailable, std::nullopt,
                                                          Case::operationFailed}));
    EXPECT_EQ(takeEvents().front(), appIntent(u"paste_item"_qs));
}

TEST_F(IntentOperationsTest, ACreatedItemIsPinnedAndNamed)
{
    ViewModel &model = makeReachableModel({textItem(u"older"_qs, clock.now())});
    const QString hundred = QString(100, u'x').replace(80, 1, u'y');

    struct Row {
        QString text;
        std::optional<QString> title;
        QString expected;
    } rows[] = {
        {hundred, u"  "_qs, hundred.left(80)},
        {u"body one"_qs, std::nullopt, u"body one"_qs},
        {u"body two"_qs, u"  Trimmed\n"_qs, u"Trimmed"_qs},
        {u""_qs, std::nullopt, u"Pinned Text"_qs},
        // Characters as seen: the 80th is a whole flag, never half of one.
        {QString(79, u'a') + u"🇫🇷🇫🇷"_qs, std::nullopt, QString(79, u'a') + u"🇫🇷"_qs},
    };
    for (const Row &row : rows) {
        model.createPinnedClip(row.text, row.title, false, u"folder"_qs, u"kw"_qs);
        const ClipboardItem &front = model.clips().first();
        EXPECT_EQ(front.title(), row.expected);
        EXPECT_TRUE(front.isPinned());
        EXPECT_FALSE(front.snippet().has_value()); // folder and keyword ignored
        EXPECT_EQ(front.plainText(), row.text);
        EXPECT_EQ(front.kind(), ClipboardItem::Kind::text);
    }
    EXPECT_EQ(store->listClips().size(), 6);
    EXPECT_EQ(model.visibleClips().first().id(), model.clips().first().id());
    // The pasteboard is not touched.
    EXPECT_FALSE(pasteboardText().has_value());
    EXPECT_EQ(takeEvents().front(), appIntent(u"create_pinned_item"_qs, {{u"as_snippet"_qs, 0}}));
}

TEST_F(IntentOperationsTest, ASnippetTakesTrimmedFolderAndKeyword)
{
    ViewModel &model = makeReachableModel();
    struct Row {
        std::optional<QString> folder;
        std::optional<QString> keyword;
        std::optional<QString> expectedFolder;
        std::optional<QString> expectedKeyword;
    } rows[] = {
        {u" Work "_qs, u""_qs, u"Work"_qs, std::nullopt},
        {std::nullopt, u"  ;sig\n"_qs, std::nullopt, u";sig"_qs},
        {u"   "_qs, std::nullopt, std::nullopt, std::nullopt},
    };
    int index = 0;
    for (const Row &row : rows) {
        const QString text = u"Hello {{cursor}} %1"_qs.arg(index++);
        model.createPinnedClip(text, std::nullopt, true, row.folder, row.keyword);
        const std::optional<SnippetDefinition> &snippet = model.clips().first().snippet();
        ASSERT_TRUE(snippet.has_value());
        EXPECT_EQ(snippet->folder, row.expectedFolder);
        EXPECT_EQ(snippet->keyword, row.expectedKeyword);
        EXPECT_EQ(snippet->templateText, text);
        EXPECT_EQ(snippet->isExpansionEnabled, row.expectedKeyword.has_value());
    }
}

TEST_F(IntentOperationsTest, ContentAlreadyStoredBecomesThePinnedItemAskedFor)
{
    ViewModel &model = makeReachableModel(
        {textItem(u"same words"_qs, clock.now()), textItem(u"newer"_qs, clock.now().adding(1))});
    const QUuid storedID = clipTitled(u"same words"_qs).id();

    model.createPinnedClip(u"same words"_qs, u"Named"_qs, true, u"Folder"_qs, u"kw"_qs);

    ASSERT_EQ(model.clips().size(), 2);
    const ClipboardItem front = model.clips().first();
    EXPECT_EQ(front.id(), storedID);
    EXPECT_TRUE(front.isPinned());
    EXPECT_EQ(front.title(), u"Named"_qs);
    ASSERT_TRUE(front.snippet().has_value());
    EXPECT_EQ(front.snippet()->keyword, u"kw"_qs);
    // And it is stored so.
    EXPECT_TRUE(store->listClips().first().isPinned());
    EXPECT_EQ(store->listClips().first().title(), u"Named"_qs);
}

TEST_F(IntentOperationsTest, CreationLimitsAndFailures)
{
    ViewModel &model = makeReachableModel();
    // Larger than the size setting: stored all the same.
    model.setMaximumStoredBytes(1024);
    const QString large(4096, u'z');
    model.createPinnedClip(large, std::nullopt, false, std::nullopt, std::nullopt);
    EXPECT_EQ(model.clips().first().plainText(), large);

    // Larger than any request may carry: refused, nothing stored.
    const QString oversized(ViewModel::maximumIntentTextBytes + 1, u'o');
    EXPECT_EQ(intentErrorOf([&] {
                  model.createPinnedClip(oversized, std::nullopt, false, std::nullopt,
                                         std::nullopt);
              }),
              Case::textTooLong);
    EXPECT_EQ(store->listClips().size(), 1);

    // A store failure passes through with its own text; the list stays.
    fileSystem.failAlways(FileSystemStep::writeFileAtomically);
    EXPECT_THROW(
        model.createPinnedClip(u"fails"_qs, std::nullopt, false, std::nullopt, std::nullopt),
        HistoryStoreError);
    EXPECT_EQ(model.clips().size(), 1);
    fileSystem.clearFaults();

    ViewModel &withoutStore = makeViewModelWithoutHistory();
    EXPECT_EQ(intentErrorOf([&] {
                  withoutStore.createPinnedClip(u"x"_qs, std::nullopt, false, std::nullopt,
                                                std::nullopt);
              }),
              Case::appUnavailable);
}

} // namespace
} // namespace pellora::automationtest
