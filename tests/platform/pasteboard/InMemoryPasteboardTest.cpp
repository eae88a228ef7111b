#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

namespace pellora {

namespace {

PasteboardItemContents contentsOf(QList<PasteboardEntry> entries)
{
    return PasteboardItemContents{std::move(entries)};
}

const PasteboardItemContents textAndRtf =
    contentsOf({{PasteboardType::string, "hello"}, {PasteboardType::rtf, "{\\rtf1 hello}"}});
const PasteboardItemContents picture = contentsOf({{PasteboardType::png, "\x89PNG"}});

} // namespace

TEST(InMemoryPasteboardTest, EveryChangeAdvancesTheCountExactlyOnce)
{
    InMemoryPasteboard pasteboard(QStringLiteral("counting"), 41);
    EXPECT_EQ(pasteboard.changeCount(), 41);

    EXPECT_EQ(pasteboard.clearContents(), 42);
    EXPECT_EQ(pasteboard.changeCount(), 42);

    ASSERT_TRUE(pasteboard.writeItems({textAndRtf, picture}));
    EXPECT_EQ(pasteboard.changeCount(), 43);

    ASSERT_TRUE(pasteboard.setString(QStringLiteral("plain"), PasteboardType::string));
    EXPECT_EQ(pasteboard.changeCount(), 44);

    EXPECT_EQ(pasteboard.copyStringFromOtherApplication(QStringLiteral("theirs")), 45);
    EXPECT_EQ(pasteboard.copyFromOtherApplication(QList<PasteboardItemContents>{}), 46);

    // Writing nothing is still a change.
    ASSERT_TRUE(pasteboard.writeItems({}));
    EXPECT_EQ(pasteboard.changeCount(), 47);

    // Reading never changes anything.
    const auto items = pasteboard.items();
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
    EXPECT_EQ(pasteboard.changeCount(), 47);
}

TEST(InMemoryPasteboardTest, WrittenItemsReadBackInOrderWithTheirTypesInOrder)
{
    InMemoryPasteboard pasteboard;
    ASSERT_TRUE(pasteboard.writeItems({textAndRtf, picture}));

    const auto items = pasteboard.items();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->at(0).types(), QStringList({PasteboardType::string, PasteboardType::rtf}));
    EXPECT_EQ(items->at(0).data(PasteboardType::rtf), QByteArray("{\\rtf1 hello}"));
    EXPECT_EQ(items->at(0).string(PasteboardType::string), QStringLiteral("hello"));
    EXPECT_EQ(items->at(1).types(), QStringList({PasteboardType::png}));
    EXPECT_EQ(items->at(1).data(PasteboardType::string), std::nullopt);
    EXPECT_EQ(pasteboard.contents(), QList<PasteboardItemContents>({textAndRtf, picture}));

    ASSERT_TRUE(pasteboard.setString(QStringLiteral("Grüße"), PasteboardType::string));
    EXPECT_EQ(pasteboard.contents(),
              QList<PasteboardItemContents>(
                  {contentsOf({{PasteboardType::string, QStringLiteral("Grüße").toUtf8()}})}));
}

TEST(InMemoryPasteboardTest, RefusedWriteChangesNothingAndOnlyTheNextOneIsRefused)
{
    InMemoryPasteboard pasteboard;
    pasteboard.copyFromOtherApplication(QList<PasteboardItemContents>{picture});
    const std::int64_t before = pasteboard.changeCount();

    pasteboard.refuseNextWrite();
    EXPECT_FALSE(pasteboard.writeItems({textAndRtf}));
    EXPECT_EQ(pasteboard.changeCount(), before);
    EXPECT_EQ(pasteboard.contents(), QList<PasteboardItemContents>({picture}));
    EXPECT_TRUE(pasteboard.writeItems({textAndRtf}));

    pasteboard.refuseNextWrite();
    EXPECT_FALSE(pasteboard.setString(QStringLiteral("x"), PasteboardType::string));
    EXPECT_EQ(pasteboard.contents(), QList<PasteboardItemContents>({textAndRtf}));
    EXPECT_TRUE(pasteboard.setString(QStringLiteral("x"), PasteboardType::string));

    EXPECT_FALSE(pasteboard.setString(QStringLiteral("x"), QString()));
}

TEST(InMemoryPasteboardTest, SetDataReplacesAnEntryInPlaceAndCanBeRefused)
{
    InMemoryPasteboard pasteboard;
    PasteboardItemContents item;
    ASSERT_TRUE(pasteboard.setData(item, "a", PasteboardType::string));
    ASSERT_TRUE(pasteboard.setData(item, "b", PasteboardType::html));
    ASSERT_TRUE(pasteboard.setData(item, "c", PasteboardType::string));
    EXPECT_EQ(item, contentsOf({{PasteboardType::string, "c"}, {PasteboardType::html, "b"}}));

    pasteboard.refuseNextSetData();
    EXPECT_FALSE(pasteboard.setData(item, "d", PasteboardType::png));
    EXPECT_EQ(item.types(), QStringList({PasteboardType::string, PasteboardType::html}));
    EXPECT_TRUE(pasteboard.setData(item, "d", PasteboardType::png));
    EXPECT_EQ(item.data(PasteboardType::png), QByteArray("d"));

    EXPECT_FALSE(pasteboard.setData(item, "e", QString()));
    EXPECT_EQ(item.entries.size(), 3);
    // Preparing items never touches the pasteboard itself.
    EXPECT_EQ(pasteboard.changeCount(), 0);
}

TEST(InMemoryPasteboardTest, ForeignItemsCanWithholdBytesAndCarryAnyType)
{
    InMemoryPasteboard pasteboard;
    const QString custom = QStringLiteral("application/x-custom");
    pasteboard.copyFromOtherApplication(
        QList<InMemoryPasteboard::ForeignItem>{{{PasteboardType::concealed, QByteArray()},
                                                {PasteboardType::png, std::nullopt},
                                                {custom, QByteArray("\xff\xfe", 2)}}});

    const auto items = pasteboard.items();
    ASSERT_TRUE(items && items->size() == 1);
    const PasteboardItem &item = items->first();
    EXPECT_EQ(item.types(), QStringList({PasteboardType::concealed, PasteboardType::png, custom}));
    EXPECT_EQ(pasteboard.contentReadCount(), 0);

    // Zero bytes is an answer; withheld bytes are none.
    EXPECT_EQ(item.data(PasteboardType::concealed), QByteArray());
    EXPECT_EQ(item.data(PasteboardType::png), std::nullopt);
    EXPECT_EQ(item.string(PasteboardType::png), std::nullopt);
    // Bytes that are not UTF-8 have no text.
    EXPECT_EQ(item.data(custom), QByteArray("\xff\xfe", 2));
    EXPECT_EQ(item.string(custom), std::nullopt);
    EXPECT_EQ(pasteboard.contentReadCount(), 5);

    // What the pasteboard holds leaves the withheld entry out.
    EXPECT_EQ(pasteboard.contents().first().types(),
              QStringList({PasteboardType::concealed, custom}));
}

TEST(InMemoryPasteboardTest, UnreadableUntilTheNextChange)
{
    InMemoryPasteboard pasteboard;
    pasteboard.copyStringFromOtherApplication(QStringLiteral("hung owner"));
    pasteboard.makeUnreadable();
    EXPECT_EQ(pasteboard.items(), std::nullopt);

    pasteboard.copyStringFromOtherApplication(QStringLiteral("next copy"));
    const auto items = pasteboard.items();
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->first().string(PasteboardType::string), QStringLiteral("next copy"));
}

TEST(InMemoryPasteboardTest, NamedPasteboardsAreSharedUntilReleased)
{
    const QString name = QStringLiteral("qen.pellora.test.named");
    const auto first = InMemoryPasteboard::named(name);
    const auto again = InMemoryPasteboard::named(name);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->name(), name);
    EXPECT_NE(InMemoryPasteboard::named(QStringLiteral("qen.pellora.test.other")), first);

    first->copyStringFromOtherApplication(QStringLiteral("shared"));
    EXPECT_EQ(again->changeCount(), 1);

    InMemoryPasteboard::releaseNamed(name);
    EXPECT_NE(InMemoryPasteboard::named(name), first);
    EXPECT_EQ(first->changeCount(), 1);
    InMemoryPasteboard::releaseNamed(name);
    InMemoryPasteboard::releaseNamed(QStringLiteral("qen.pellora.test.other"));
}

} // namespace pellora
