#include "model/ClipboardPayloadItem.h"
#include "platform/json/Json.h"

#include <gtest/gtest.h>

namespace pellora {

namespace {

const ClipboardRepresentation text(QStringLiteral("public.utf8-plain-text"), "hello");
const ClipboardRepresentation rtf(QStringLiteral("public.rtf"), "{\\rtf1 hello}");
const ClipboardRepresentation png(QStringLiteral("public.png"), "\x89PNG");

} // namespace

TEST(ClipboardPayloadItemTest, EqualityAndHashFollowTheRepresentationsInOrder)
{
    const ClipboardPayloadItem item({text, rtf});
    EXPECT_EQ(item, ClipboardPayloadItem({text, rtf}));
    EXPECT_EQ(qHash(item), qHash(ClipboardPayloadItem({text, rtf})));
    EXPECT_EQ(std::hash<ClipboardPayloadItem>()(item),
              std::hash<ClipboardPayloadItem>()(ClipboardPayloadItem({text, rtf})));

    EXPECT_NE(item, ClipboardPayloadItem({rtf, text}));
    EXPECT_NE(item, ClipboardPayloadItem({text}));
    EXPECT_NE(item, ClipboardPayloadItem({text, rtf, png}));
    EXPECT_NE(ClipboardPayloadItem(), ClipboardPayloadItem({text}));
    EXPECT_NE(qHash(item), qHash(ClipboardPayloadItem({rtf, text})));
}

TEST(ClipboardPayloadItemTest, JsonKeepsTheRepresentationsInOrder)
{
    const ClipboardPayloadItem item({png, text});
    const json::Value encoded = item.toJson();
    EXPECT_EQ(json::writeJson(encoded, {.sortedKeys = true}),
              R"({"representations":[{"data":"iVBORw==","type":"public.png"},)"
              R"({"data":"aGVsbG8=","type":"public.utf8-plain-text"}]})");
    EXPECT_EQ(ClipboardPayloadItem::fromJson(encoded), item);

    const ClipboardPayloadItem empty;
    EXPECT_EQ(json::writeJson(empty.toJson()), R"({"representations":[]})");
    EXPECT_EQ(ClipboardPayloadItem::fromJson(empty.toJson()), empty);
}

TEST(ClipboardPayloadItemTest, DecodingRequiresTheRepresentationsArray)
{
    for (const char *document : {"{}", R"({"representations":null})", R"({"representations":{}})",
                                 R"({"representations":[{}]})"}) {
        SCOPED_TRACE(document);
        EXPECT_THROW(ClipboardPayloadItem::fromJson(json::parseJson(document)),
                     json::JsonDecodingError);
    }
}

} // namespace pellora
