#include "model/ClipboardDataError.h"
#include "model/ClipboardItem.h"

#include "ItemFixtures.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using namespace itemfixtures;
using Kind = ClipboardItem::Kind;

json::Value parse(const char *text)
{
    return json::parseJson(QByteArray(text));
}

ClipboardItem decode(const char *text)
{
    return ClipboardItem::fromJson(parse(text));
}

QByteArray sortedJson(const json::Value &value)
{
    return json::writeJson(value, {.sortedKeys = true});
}

// "abc" as a plain-text representation object.
#define ABC_REPRESENTATION R"({"type":"public.utf8-plain-text","data":"YWJj"})"

TEST(ClipboardItemJson, MinimalObjectGetsEveryDefault)
{
    const ClipboardItem item = decode(
        R"({"id":"6f1c2e8a-3b4d-4e5f-8a9b-0c1d2e3f4a5b","createdAt":700000000.5,"kind":"Text",
            "title":"Hi","items":[{"representations":[)" ABC_REPRESENTATION R"(]}],
            "lastUsedAt":null,"note":null,"unknownKey":[1,2]})");
    EXPECT_EQ(item.id(), QUuid::fromString(u"{6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B}"));
    EXPECT_EQ(item.createdAt(), Date{700000000.5});
    EXPECT_EQ(item.lastCopiedAt(), Date{700000000.5});
    EXPECT_EQ(item.lastUsedAt(), std::nullopt);
    EXPECT_EQ(item.kind(), Kind::text);
    EXPECT_EQ(item.subtitle(), std::nullopt);
    EXPECT_EQ(item.note(), std::nullopt);
    EXPECT_EQ(item.editedText(), std::nullopt);
    EXPECT_EQ(item.recognizedText(), std::nullopt);
    EXPECT_TRUE(item.recognizedQRPayloads().isEmpty());
    EXPECT_FALSE(item.imageAnalysisCompleted());
    EXPECT_FALSE(item.isPinned());
    EXPECT_EQ(item.snippet(), std::nullopt);
    EXPECT_EQ(item.searchIndex().toString(), u"hi text abc");
    ASSERT_EQ(item.items().size(), 1);
    EXPECT_EQ(item.items()[0].representations, QList({text("abc")}));
}

TEST(ClipboardItemJson, OlderLayoutWithFlatRepresentations)
{
    const char *head = R"({"id":"6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","createdAt":1,)"
                       R"("kind":"Rich Text","title":"Old",)";
    const ClipboardItem legacy =
        decode((QByteArray(head) + R"("representations":[)" ABC_REPRESENTATION ","
                                   R"({"type":"com.example","data":""}]})")
                   .constData());
    EXPECT_EQ(legacy.kind(), Kind::richText);
    ASSERT_EQ(legacy.items().size(), 1);
    EXPECT_EQ(legacy.items()[0].representations,
              QList({text("abc"), representation("com.example", "")}));

    const ClipboardItem empty = decode((QByteArray(head) + R"("representations":[]})").constData());
    ASSERT_EQ(empty.items().size(), 1);
    EXPECT_TRUE(empty.items()[0].representations.isEmpty());

    // "items" wins and "representations" is not even looked at.
    const ClipboardItem both =
        decode((QByteArray(head) + R"("items":[],"representations":"malformed"})").constData());
    EXPECT_TRUE(both.items().isEmpty());
}

TEST(ClipboardItemJson, DecodingErrors)
{
    const char *head = R"({"id":"6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","createdAt":1,)";
    const struct {
        const char *name;
        QByteArray json;
        json::JsonDecodingError::Kind kind;
        const char *key;
    } cases[] = {
        {"neither items nor representations", R"("kind":"Text","title":"x"})",
         json::JsonDecodingError::Kind::keyNotFound, "representations"},
        {"items null and no representations", R"("kind":"Text","title":"x","items":null})",
         json::JsonDecodingError::Kind::keyNotFound, "representations"},
        {"lower-case kind", R"("kind":"text","title":"x","items":[]})",
         json::JsonDecodingError::Kind::dataCorrupted, "kind"},
        {"title missing", R"("kind":"Text","items":[]})",
         json::JsonDecodingError::Kind::keyNotFound, "title"},
        {"title null", R"("kind":"Text","title":null,"items":[]})",
         json::JsonDecodingError::Kind::keyNotFound, "title"},
        {"optional of the wrong type", R"("kind":"Text","title":"x","note":5,"items":[]})",
         json::JsonDecodingError::Kind::typeMismatch, "note"},
        {"flag of the wrong type", R"("kind":"Text","title":"x","isPinned":"yes","items":[]})",
         json::JsonDecodingError::Kind::typeMismatch, "isPinned"},
        {"snippet without its flag",
         R"("kind":"Text","title":"x","snippet":{"template":"t"},"items":[]})",
         json::JsonDecodingError::Kind::keyNotFound, "isExpansionEnabled"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        try {
            decode((QByteArray(head) + test.json).constData());
            ADD_FAILURE() << "decoded";
        } catch (const json::JsonDecodingError &error) {
            EXPECT_EQ(error.kind(), test.kind);
            EXPECT_EQ(error.key(), QString::fromUtf8(test.key));
        }
    }
    EXPECT_THROW(decode(R"({"id":"not-a-uuid","createdAt":1,"kind":"Text","title":"x",
                            "items":[]})"),
                 json::JsonDecodingError);
    EXPECT_THROW(decode("[]"), json::JsonDecodingError);
}

TEST(ClipboardItemJson, PresentSearchIndexIsTakenAsItIs)
{
    const ClipboardItem item = decode(
        R"({"id":"6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","createdAt":1,"kind":"Text",
            "title":"Words","searchIndex":"","items":[{"representations":[)" ABC_REPRESENTATION
        R"(]}]})");
    EXPECT_EQ(item.searchIndex().toString(), QString());
}

TEST(ClipboardItemJson, WritesOnlyPresentKeysAndRoundTrips)
{
    const ClipboardItem minimal = item({payload({text("abc")})});
    EXPECT_EQ(
        sortedJson(minimal.toJson()),
        QByteArray(R"({"createdAt":700000000.25,"id":"6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B",)"
                   R"("imageAnalysisCompleted":false,"isPinned":false,"items":[)"
                   R"({"representations":[{"data":"YWJj","type":"public.utf8-plain-text"}]}],)"
                   R"("kind":"Text","lastCopiedAt":700000000.25,)"
                   R"("searchIndex":"title text abc","title":"Title"})"));

    ClipboardItem::Fields fields = allFieldsSet();
    fields.lastUsedAt = Date{-0.5};
    fields.kind = Kind::file;
    fields.title = "T/1";
    fields.snippet->folder.reset();
    fields.snippet->keyword = "kw";
    fields.sourceApplicationIconReference = "/usr/share/applications/org.app.desktop";
    fields.items = {payload({fileUrl("file:///a"), text("a")}), payload({})};
    const ClipboardItem full(fields);
    const QByteArray written = sortedJson(full.toJson());
    EXPECT_EQ(
        written,
        QByteArray(R"({"createdAt":700000000.125,"editedText":"Edit",)"
                   R"("id":"11111111-2222-4333-8444-555555555555",)"
                   R"("imageAnalysisCompleted":true,"isPinned":true,"items":[)"
                   R"({"representations":[{"data":"ZmlsZTovLy9h","type":"public.file-url"},)"
                   R"({"data":"YQ==","type":"public.utf8-plain-text"}]},)"
                   R"({"representations":[]}],"kind":"File","lastCopiedAt":700000100.5,)"
                   R"("lastUsedAt":-0.5,"note":"Note","recognizedQRPayloads":["q1","q2"],)"
                   R"("recognizedText":"Rec",)"
                   R"("searchIndex":"t\/1 sub note edit rec q1 q2 kw tmpl file app org.app )"
                   R"(\/a a a",)"
                   R"("snippet":{"isExpansionEnabled":true,"keyword":"kw","template":"Tmpl"},)"
                   R"("sourceApplicationBundleIdentifier":"org.app",)"
                   R"("sourceApplicationIconReference":)"
                   R"("\/usr\/share\/applications\/org.app.desktop",)"
                   R"("sourceApplicationName":"App","subtitle":"Sub","title":"T\/1"})"));
    const ClipboardItem decoded = ClipboardItem::fromJson(json::parseJson(written));
    EXPECT_EQ(decoded, full);
    EXPECT_EQ(decoded.fields().snippet, full.snippet());
}

TEST(ClipboardItemJson, EncodingFailsOnBytesThatCannotLoad)
{
    const ClipboardItem item = itemfixtures::item(
        {payload({text("ok")}), payload({unloadable(PasteboardType::png, 3, "00")})});
    try {
        item.toJson();
        ADD_FAILURE() << "encoded";
    } catch (const ClipboardDataError &error) {
        EXPECT_EQ(error.errorCase(), ClipboardDataError::Case::cannotRead);
        EXPECT_EQ(error.type(), PasteboardType::png);
    }
}

TEST(SnippetDefinitionJson, OptionalFolderAndKeyword)
{
    const SnippetDefinition bare =
        SnippetDefinition::fromJson(parse(R"({"template":"Hi","isExpansionEnabled":false,
                                              "folder":null,"other":1})"));
    EXPECT_EQ(bare, (SnippetDefinition{std::nullopt, std::nullopt, "Hi", false}));
    EXPECT_EQ(sortedJson(bare.toJson()),
              QByteArray(R"({"isExpansionEnabled":false,"template":"Hi"})"));
    EXPECT_EQ(SnippetDefinition::fromJson(
                  parse(R"({"template":"","isExpansionEnabled":true,"folder":"F","keyword":"k"})")),
              (SnippetDefinition{"F", "k", "", true}));
    EXPECT_THROW(SnippetDefinition::fromJson(parse(R"({"isExpansionEnabled":true})")),
                 json::JsonDecodingError);
    EXPECT_THROW(SnippetDefinition::fromJson(parse(R"({"template":"t","isExpansionEnabled":1})")),
                 json::JsonDecodingError);
}

TEST(SnippetDefinitionEquality, PresenceThenCanonicalText)
{
    const SnippetDefinition a{"Caf\u00E9", std::nullopt, "t", true};
    const SnippetDefinition b{"Cafe\u0301", std::nullopt, "t", true};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (SnippetDefinition{"Caf\u00E9", QString(), "t", true}));
    EXPECT_NE(a, (SnippetDefinition{"Caf\u00E9", std::nullopt, "t", false}));
}

} // namespace
} // namespace pellora
