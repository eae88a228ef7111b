#include "StorageTestSupport.h"

#include "model/ContentHash.h"
#include "platform/crypto/Crypto.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/StoredManifest.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using storagetest::storedClip;
using storagetest::textItem;

const QUuid clipID = QUuid(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
const Date day = Date::fromSecondsSinceReferenceDate(800000000);

json::Value minimalClipJson()
{
    return json::parseJson(R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","createdAt":5.5,
        "kind":"Text","title":"hello","contentFingerprint":"0[text:5:x]","items":[
        {"representations":[{"type":"public.utf8-plain-text","byteCount":5,
        "contentHash":"2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824",
        "relativePath":"Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/0-0.blob"}]}]})");
}

TEST(StoredManifestCoding, GoodFixtureRoundTripsByteForByte)
{
    const QByteArray bytes = storagetest::fixture(QStringLiteral("recovery/good.json"));
    const StoredManifest manifest = StoredManifest::decode(bytes);
    ASSERT_EQ(manifest.clips.size(), 1);
    EXPECT_EQ(manifest.clips[0].id, clipID);
    EXPECT_EQ(manifest.clips[0].lastCopiedAt, Date::fromSecondsSinceReferenceDate(800000100.25));
    EXPECT_EQ(manifest.encoded(), bytes);
}

// The digest and the blob path are held in a compact form when they have the store's own
// spelling; any other text must come back exactly as it was read.
TEST(StoredManifestCoding, RepresentationTextsOfAnyFormRoundTripByteForByte)
{
    const QByteArray good = storagetest::fixture(QStringLiteral("recovery/good.json"));
    const QByteArray digest = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
    const QByteArray path = R"(Blobs\/1B4E28BA-2FA1-11D2-883F-0016D3CCA427\/0-0.blob)";
    const struct {
        QByteArray hash;
        QByteArray path;
    } cases[] = {
        {digest.toUpper(), R"(Blobs\/1b4e28ba-2fa1-11d2-883f-0016d3cca427\/0-0.blob)"},
        {"x", R"(Blobs\/1B4E28BA-2FA1-11D2-883F-0016D3CCA427\/00-0.blob)"},
        {"", R"(Blobs\/1B4E28BA-2FA1-11D2-883F-0016D3CCA427\/0-0.blob\/)"},
        {digest.left(63) + "\xC3\xA9", "..\\/\xC3\xA9"},
    };
    for (const auto &[hash, otherPath] : cases) {
        SCOPED_TRACE(hash.toStdString() + " " + otherPath.toStdString());
        QByteArray bytes = good;
        bytes.replace("\"contentHash\":\"" + digest, "\"contentHash\":\"" + hash);
        bytes.replace(path, otherPath);
        ASSERT_NE(bytes, good);
        const StoredManifest manifest = StoredManifest::decode(bytes);
        EXPECT_EQ(manifest.encoded(), bytes);
        const StoredRepresentation &representation = manifest.clips[0].items[0].representations[0];
        EXPECT_EQ(representation.contentHash.toString(), QString::fromUtf8(hash));
        EXPECT_EQ(blobClipID(representation.relativePath), std::nullopt);
    }
}

TEST(StoredManifestCoding, WritesOneLineWithSortedKeysAndOnlyPresentOptionals)
{
    StoredManifest manifest;
    manifest.clips.append(StoredClip::storedForm(
        textItem(QStringLiteral("a/b"), day, clipID),
        {StoredPayloadItem{{StoredRepresentation{QStringLiteral("t"), 3, QStringLiteral("h"),
                                                 blobRelativePath(clipID, 0, 1)}}}}));
    const QByteArray bytes = manifest.encoded();
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.startsWith(R"({"clips":[{"contentFingerprint":)"));
    EXPECT_TRUE(bytes.endsWith(R"(],"version":1})"));
    EXPECT_TRUE(bytes.contains(R"({"byteCount":3,"contentHash":"h","relativePath":)"
                               R"("Blobs\/1B4E28BA-2FA1-11D2-883F-0016D3CCA427\/0-1.blob",)"
                               R"("type":"t"})"));
    EXPECT_TRUE(bytes.contains(R"("recognizedQRPayloads":[])"));
    EXPECT_TRUE(bytes.contains(R"("title":"a\/b")"));
    EXPECT_FALSE(bytes.contains(R"("note")"));
    EXPECT_FALSE(bytes.contains(R"("lastUsedAt")"));
    EXPECT_FALSE(bytes.contains("null"));
    // Every key of a clip, in byte order, as the writer of a value with sorted keys gives.
    EXPECT_EQ(bytes, json::writeJson(json::parseJson(bytes), json::storedFormWriteOptions));
    EXPECT_EQ(StoredManifest::decode(bytes), manifest);
}

TEST(StoredManifestCoding, MinimalClipDecodesAndOptionalNullsReadAsAbsent)
{
    json::Value object = minimalClipJson();
    object["note"] = nullptr;
    object["isPinned"] = nullptr;
    object["somethingNew"] = 42;
    const StoredClip clip = StoredClip::fromJson(object);
    EXPECT_EQ(clip.id, clipID);
    EXPECT_FALSE(clip.note());
    EXPECT_FALSE(clip.isPinned);
    EXPECT_FALSE(clip.lastCopiedAt);
    EXPECT_FALSE(clip.searchIndex);
    EXPECT_EQ(clip.totalByteCount(), 5);
}

TEST(StoredManifestCoding, AnyBadClipFailsTheWholeManifest)
{
    const auto manifestWith = [](const json::Value &clip) {
        json::Value good = minimalClipJson();
        json::Value manifest = {{"version", 1}, {"clips", json::Value::array({good, clip})}};
        return json::writeJson(manifest);
    };
    json::Value missingKey = minimalClipJson();
    missingKey.erase("contentFingerprint");
    json::Value wrongType = minimalClipJson();
    wrongType["createdAt"] = "yesterday";
    json::Value lowerCaseKind = minimalClipJson();
    lowerCaseKind["kind"] = "text";
    json::Value badRepresentation = minimalClipJson();
    badRepresentation["items"][0]["representations"][0].erase("relativePath");
    json::Value badUuid = minimalClipJson();
    badUuid["id"] = "1B4E28BA2FA111D2883F0016D3CCA427";
    for (const json::Value &clip :
         {missingKey, wrongType, lowerCaseKind, badRepresentation, badUuid}) {
        EXPECT_THROW(StoredManifest::decode(manifestWith(clip)), json::JsonDecodingError)
            << clip.dump();
    }
}

// The error decoding throws: its kind and key, or "parse" for bad JSON, or "" for none.
std::string outcomeOf(QByteArrayView bytes)
{
    try {
        (void)StoredManifest::decode(bytes);
    } catch (const json::JsonParseError &) {
        return "parse";
    } catch (const json::JsonDecodingError &error) {
        const char *kinds[] = {"keyNotFound", "typeMismatch", "dataCorrupted"};
        return std::string(kinds[int(error.kind())]) + ":" + error.key().toStdString();
    }
    return "";
}

TEST(StoredManifestCoding, RefusesWithTheErrorOfTheFirstFault)
{
    // The minimal clip with the given members added after its own.
    const auto clip = [](const char *more) {
        QByteArray bytes = json::writeJson(minimalClipJson());
        bytes.chop(1);
        return bytes + more + '}';
    };
    const auto manifest = [&](const QByteArray &clips) {
        return R"({"version":1,"clips":[)" + clips + "]}";
    };
    const std::pair<QByteArray, std::string> cases[] = {
        {"", "parse"},
        {"[]", "typeMismatch:"},
        {"[1,", "typeMismatch:"}, // refused as it begins
        {"\"text\"", "typeMismatch:"},
        {"\"text", "parse"},
        {"{}", "keyNotFound:version"},
        {R"({"version":null,"clips":[]})", "keyNotFound:version"},
        {R"({"version":"1","clips":[]})", "typeMismatch:version"},
        {R"({"version":1.5,"clips":[]})", "dataCorrupted:version"},
        {R"({"version":1})", "keyNotFound:clips"},
        {R"({"version":1,"clips":null})", "keyNotFound:clips"},
        {R"({"version":1,"clips":[],"clips":null})", "keyNotFound:clips"},
        {R"({"version":1,"clips":{}})", "typeMismatch:clips"},
        {R"({"version":1,"clips":[5]})", "typeMismatch:"},
        {R"({"version":1,"clips":[]} x)", "parse"},
        // The first bad member in the order they have always been checked, once the clip is read.
        {manifest(clip(R"(,"title":5,"id":"x")")), "dataCorrupted:id"},
        {manifest(clip(R"(,"note":5,"kind":"text")")), "dataCorrupted:kind"},
        {manifest(clip(R"(,"items":5,"searchIndex":[])")), "typeMismatch:searchIndex"},
        {manifest(clip(R"(,"kind":"text","title":5 x)")), "parse"},
        {manifest(clip(R"(,"createdAt":null)")), "keyNotFound:createdAt"},
        {manifest(clip(R"(,"createdAt":"now")")), "typeMismatch:createdAt"},
        {manifest(clip(R"(,"recognizedQRPayloads":["a",1])")), "typeMismatch:recognizedQRPayloads"},
        {manifest(clip(R"(,"snippet":{"template":"t"})")), "keyNotFound:isExpansionEnabled"},
        {manifest(clip(R"(,"snippet":[])")), "typeMismatch:snippet"},
        {manifest(clip(R"(,"searchIndexFile":{"byteCount":-1})")), "dataCorrupted:byteCount"},
        {manifest(clip(R"(,"searchIndexFile":{"byteCount":1,"contentHash":"h"})")),
         "keyNotFound:relativePath"},
        {manifest(clip(R"(,"contentFingerprint":5,"searchIndexFile":{})")),
         "keyNotFound:byteCount"},
        {manifest(clip(R"(,"items":[null])")), "typeMismatch:"},
        {manifest(clip(R"(,"items":[{}])")), "keyNotFound:representations"},
        {manifest(clip(R"(,"items":[{"representations":[{"type":1,"byteCount":-1}]}])")),
         "typeMismatch:type"},
        {manifest(clip(R"(,"items":[{"representations":[{"type":"t","byteCount":-1}]}])")),
         "dataCorrupted:byteCount"},
        {manifest(clip(R"(,"items":[{"representations":[{"type":"t","byteCount":1e20}]}])")),
         "dataCorrupted:byteCount"},
        // A bad clip fails the manifest as soon as it is read, before a later fault.
        {manifest(clip(R"(,"kind":"text")") + ",{x"), "dataCorrupted:kind"},
        {manifest(clip("") + ",{\"id\":[" + QByteArray(600, '[')), "parse"},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(outcomeOf(bytes), expected) << bytes.left(300).toStdString();
}

TEST(StoredManifestCoding, AcceptsEveryFormItAlwaysAccepted)
{
    QByteArray clip = json::writeJson(minimalClipJson());
    clip.chop(1);
    // Unknown keys anywhere, a repeated key's last value, nulls for optional members, a byte
    // order mark, "version" after "clips", numbers in any spelling.
    const QByteArray bytes = "\xEF\xBB\xBF {\"future\":{\"a\":[[{}]]},\"clips\":[" + clip +
                             R"(,"kind":"Image","kind":"Text","note":null,"subtitle":null,)"
                             R"("lastCopiedAt":6E0,"isPinned":true,"isPinned":null,)"
                             R"("snippet":{"template":"t","isExpansionEnabled":false,"x":1},)"
                             R"("title":"\ufeffh\u00e9llo \ud83d\ude00","extra":[1,2]}],)"
                             R"("version":1.0} )";
    const StoredManifest manifest = StoredManifest::decode(bytes);
    ASSERT_EQ(manifest.clips.size(), 1);
    const StoredClip &decoded = manifest.clips[0];
    EXPECT_EQ(decoded.kind, ClipboardItem::Kind::text);
    EXPECT_FALSE(decoded.note());
    EXPECT_FALSE(decoded.isPinned);
    EXPECT_EQ(decoded.lastCopiedAt, Date::fromSecondsSinceReferenceDate(6));
    ASSERT_TRUE(decoded.snippet());
    EXPECT_EQ(decoded.snippet()->templateText, u"t");
    // Every character kept, a leading U+FEFF too, and read back the same once written.
    EXPECT_EQ(decoded.title, QStringLiteral("\uFEFFhéllo 😀"));
    EXPECT_EQ(StoredManifest::decode(manifest.encoded()), manifest);
}

TEST(StoredManifestCoding, ALargeManifestReadInRunsSideBySideReadsAsOneReaderReadsIt)
{
    // Some ten megabytes of clips as the store writes them, which are read in runs; with a
    // space after each comma between clips the same text is read by one reader alone.
    const QByteArray clip = json::writeJson(minimalClipJson(), json::storedFormWriteOptions);
    const auto manifestOf = [&](const QByteArray &separator, qsizetype damagedClip = -1) {
        QByteArray bytes = R"({"clips":[)";
        for (qsizetype index = 0; index < 24'000; ++index) {
            if (index > 0)
                bytes += separator;
            bytes += index == damagedClip ? QByteArray(clip).replace("\"Text\"", "\"text\"") : clip;
        }
        return bytes + R"(],"version":1})";
    };
    const StoredManifest inRuns = StoredManifest::decode(manifestOf(","));
    EXPECT_EQ(inRuns.clips.size(), 24'000);
    EXPECT_EQ(inRuns, StoredManifest::decode(manifestOf(", ")));
    for (const qsizetype damaged : {0, 23'999}) {
        EXPECT_EQ(outcomeOf(manifestOf(",", damaged)), "dataCorrupted:kind");
        EXPECT_EQ(outcomeOf(manifestOf(",", damaged).replace(R"(],"version":1})", "]}")),
                  "dataCorrupted:kind");
    }
    EXPECT_EQ(outcomeOf(manifestOf(",").replace(R"(],"version":1})", "],\"version\":1")), "parse");
}

// An empty list takes no room of its own in the clip, yet reads back as present.
TEST(StoredManifestCoding, QRPayloadsKeepAbsentEmptyAndFilledApart)
{
    const struct {
        std::optional<QStringList> payloads;
        const char *written;
    } cases[] = {
        {std::nullopt, nullptr},
        {QStringList(), R"("recognizedQRPayloads":[])"},
        {QStringList{u"b"_qs, u"a"_qs}, R"("recognizedQRPayloads":["b","a"])"},
    };
    for (const auto &[payloads, written] : cases) {
        SCOPED_TRACE(written ? written : "absent");
        StoredClip clip = StoredClip::fromJson(minimalClipJson());
        clip.setNote(u"kept"_qs);
        clip.setRecognizedQRPayloads(payloads);
        EXPECT_EQ(clip.recognizedQRPayloads(), payloads);
        EXPECT_EQ(clip.note(), u"kept"_qs);
        StoredManifest manifest;
        manifest.clips.append(clip);
        const QByteArray bytes = manifest.encoded();
        EXPECT_EQ(bytes.contains("recognizedQRPayloads"), written != nullptr);
        if (written) {
            EXPECT_TRUE(bytes.contains(written));
        }
        const StoredManifest decoded = StoredManifest::decode(bytes);
        EXPECT_EQ(decoded.clips[0].recognizedQRPayloads(), payloads);
        EXPECT_EQ(decoded, manifest);
    }
}

TEST(StoredManifestCoding, RepeatedTextsAreHeldOnce)
{
    json::Value first = minimalClipJson();
    first["sourceApplicationName"] = "Text Editor";
    json::Value second = first;
    second["id"] = "2B4E28BA-2FA1-11D2-883F-0016D3CCA427";
    const StoredManifest manifest = StoredManifest::decode(json::writeJson(
        json::Value{{"version", 1}, {"clips", json::Value::array({first, second})}}));
    ASSERT_EQ(manifest.clips.size(), 2);
    EXPECT_TRUE(manifest.clips[0].sourceApplicationName()->isSharedWith(
        *manifest.clips[1].sourceApplicationName()));
    EXPECT_TRUE(manifest.clips[0].items[0].representations[0].type.isSharedWith(
        manifest.clips[1].items[0].representations[0].type));
}

TEST(StoredClipPaths, BlobPathsAreBuiltFromIdentifierAndPositionsOnly)
{
    EXPECT_EQ(blobRelativePath(clipID, 0, 1).toString(),
              QStringLiteral("Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/0-1.blob"));
    EXPECT_EQ(blobFileName(12, 3), QStringLiteral("12-3.blob"));
}

TEST(StoredClipOperations, TotalByteCountSumsEveryRepresentation)
{
    StoredClip clip = storedClip(day);
    clip.items = {StoredPayloadItem{
                      {StoredRepresentation{{}, 3, {}, {}}, StoredRepresentation{{}, 4, {}, {}}}},
                  StoredPayloadItem{{StoredRepresentation{{}, 10, {}, {}}}}};
    EXPECT_EQ(clip.totalByteCount(), 17);
    clip.items.clear();
    EXPECT_EQ(clip.totalByteCount(), 0);
}

// The rare fields live in a block that copies share: a copy's change must not reach the
// original, and a clip whose fields were all cleared again equals one that never had any.
TEST(StoredClipOperations, RareFieldsKeepValueSemantics)
{
    const StoredClip plain = storedClip(day);
    StoredClip noted = plain;
    noted.setNote(QStringLiteral("n"));
    noted.setSubtitle(QStringLiteral("s"));
    StoredClip copy = noted;
    copy.setNote(QStringLiteral("other"));
    copy.setSnippet(SnippetDefinition{.templateText = QStringLiteral("t")});
    EXPECT_EQ(noted.note(), QStringLiteral("n"));
    EXPECT_FALSE(noted.snippet());
    EXPECT_EQ(copy.subtitle(), QStringLiteral("s"));
    EXPECT_NE(copy, noted);
    EXPECT_NE(noted, plain);

    copy.setRareFields({});
    EXPECT_EQ(copy, plain);
    noted.setNote(std::nullopt);
    noted.setSubtitle(std::nullopt);
    EXPECT_EQ(noted, plain);
    // An empty text is a present field, written as such.
    noted.setNote(QString());
    EXPECT_NE(noted, plain);
}

TEST(StoredClipOperations, RefreshedByCopyTakesCopyDateSourceAndSearchText)
{
    StoredClip stored = storedClip(day);
    stored.isPinned = std::nullopt;
    stored.setSource(
        {.name = QStringLiteral("Editor"), .iconReference = QStringLiteral("/editor.desktop")});
    const ClipboardItem copy =
        ClipboardItem({.id = QUuid::createUuid(),
                       .createdAt = day.adding(50),
                       .kind = ClipboardItem::Kind::text,
                       .title = QStringLiteral("new title"),
                       .sourceApplicationName = QStringLiteral("Terminal"),
                       .sourceApplicationBundleIdentifier = QStringLiteral("org.terminal")});
    const StoredClip refreshed = stored.refreshedByCopy(copy);
    EXPECT_EQ(refreshed.id, stored.id);
    EXPECT_EQ(refreshed.createdAt, stored.createdAt);
    EXPECT_EQ(refreshed.title, stored.title);
    EXPECT_EQ(refreshed.lastCopiedAt, day.adding(50));
    EXPECT_EQ(refreshed.sourceApplicationName(), QStringLiteral("Terminal"));
    EXPECT_EQ(refreshed.sourceApplicationBundleIdentifier(), QStringLiteral("org.terminal"));
    EXPECT_EQ(refreshed.sourceApplicationIconReference(), QStringLiteral("/editor.desktop"));
    EXPECT_EQ(refreshed.isPinned, false);
    EXPECT_EQ(refreshed.searchIndex, copy.searchIndex().toString());
    EXPECT_EQ(refreshed.contentFingerprint, stored.contentFingerprint);

    stored.isPinned = true;
    EXPECT_EQ(stored.refreshedByCopy(copy).isPinned, true);
}

// A clip whose search text is kept in a file names the file in place of the text, and reads
// back naming it, without the text (which the store reads from the file).
TEST(StoredManifestCoding, ASearchTextInAFileIsWrittenAsTheFileAlone)
{
    const StoredSearchTextFile file{
        .byteCount = 70000,
        .contentHash = contentHashOf("text"),
        .relativePath = QStringLiteral("Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/search-1.txt")};
    StoredManifest manifest;
    manifest.clips.append(
        StoredClip::storedForm(textItem(QStringLiteral("text"), day, clipID), {}, {}, file));
    const QByteArray bytes = manifest.encoded();
    EXPECT_FALSE(bytes.contains(R"("searchIndex":)")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(R"("searchIndexFile":{"byteCount":70000,"contentHash":")" +
                               contentHashOf("text").toString().toUtf8() +
                               R"(","relativePath":"Blobs\/1B4E28BA-2FA1-11D2-883F-0016D3CCA427)"
                               R"(\/search-1.txt"},"title")"))
        << bytes.toStdString();
    const StoredClip read = StoredManifest::decode(bytes).clips.at(0);
    EXPECT_EQ(read.searchIndexFile, file);
    EXPECT_EQ(read.searchIndex, std::nullopt);
}

// The file names the text the clip holds: a change that leaves the text as it is keeps it, one
// that changes the text drops it.
TEST(StoredClipOperations, ASearchTextsFileIsKeptOnlyWithItsText)
{
    const ClipboardItem item = textItem(QStringLiteral("text"), day, clipID);
    const StoredClip stored =
        StoredClip::storedForm(item, {}, {}, StoredSearchTextFile{.byteCount = 1});
    ASSERT_TRUE(stored.searchIndexFile);
    EXPECT_TRUE(stored.updatingPinAndUse(true, day).searchIndexFile);
    EXPECT_TRUE(stored.updatingMetadata(item).searchIndexFile);
    EXPECT_TRUE(stored
                    .refreshedByCopy(item.updatingLastCopied(day.adding(1), std::nullopt,
                                                             std::nullopt, std::nullopt))
                    .searchIndexFile);
    const ClipboardItem noted = item.updatingDetails(item.title(), QStringLiteral("n"), {});
    EXPECT_FALSE(stored.updatingMetadata(noted).searchIndexFile);
    EXPECT_FALSE(stored
                     .refreshedByCopy(item.updatingLastCopied(
                         day.adding(1), QStringLiteral("Editor"), std::nullopt, std::nullopt))
                     .searchIndexFile);
    EXPECT_FALSE(stored.mergingItem(noted).searchIndexFile);
}

TEST(StoredClipOperations, UpdatingPinAndUseChangesOnlyWhatIsGiven)
{
    StoredClip stored = storedClip(day);
    stored.isPinned = std::nullopt;
    EXPECT_EQ(stored.updatingPinAndUse(std::nullopt, std::nullopt), stored);
    EXPECT_EQ(stored.updatingPinAndUse(true, std::nullopt).isPinned, true);
    const StoredClip used = stored.updatingPinAndUse(std::nullopt, day.adding(9));
    EXPECT_EQ(used.lastUsedAt, day.adding(9));
    EXPECT_FALSE(used.isPinned);
}

TEST(StoredClipOperations, UpdatingMetadataRecomputesTheFingerprint)
{
    const ClipboardItem item = textItem(QStringLiteral("original"), day, clipID);
    const StoredClip stored = StoredClip::storedForm(item, {});
    const ClipboardItem edited = item.updatingDetails(
        QStringLiteral("Title"), QStringLiteral("a note"), QStringLiteral("edited"));
    const StoredClip updated = stored.updatingMetadata(edited);
    EXPECT_EQ(updated.title, QStringLiteral("Title"));
    EXPECT_EQ(updated.note(), QStringLiteral("a note"));
    EXPECT_EQ(updated.contentFingerprint, edited.duplicateFingerprint());
    EXPECT_NE(updated.contentFingerprint, stored.contentFingerprint);
    EXPECT_EQ(updated.lastCopiedAt, stored.lastCopiedAt);
}

class MergingItem : public ::testing::Test {
protected:
    StoredClip stored = storedClip(day);
    ClipboardItem item(ClipboardItem::Fields fields = {})
    {
        fields.id = QUuid::createUuid();
        if (fields.createdAt == Date{})
            fields.createdAt = day;
        return ClipboardItem(std::move(fields));
    }
};

TEST_F(MergingItem, KeepsTheEarlierCreationAndTheLaterCopy)
{
    EXPECT_EQ(stored.mergingItem(item({.createdAt = day})).createdAt, day);
    EXPECT_EQ(stored.mergingItem(item({.createdAt = day.adding(-1)})).createdAt, day.adding(-1));

    stored.lastCopiedAt = std::nullopt;
    stored.createdAt = day.adding(100);
    EXPECT_EQ(
        stored.mergingItem(item({.createdAt = day, .lastCopiedAt = day.adding(99)})).lastCopiedAt,
        day.adding(100));
    EXPECT_EQ(
        stored.mergingItem(item({.createdAt = day, .lastCopiedAt = day.adding(101)})).lastCopiedAt,
        day.adding(101));
}

TEST_F(MergingItem, CombinesQRPayloadsSnippetPinAndSearchText)
{
    stored.setRecognizedQRPayloads(QStringList{QStringLiteral("b"), QStringLiteral("a")});
    stored.searchIndex = QStringLiteral("Foo");
    stored.isPinned = std::nullopt;
    SnippetDefinition snippet;
    snippet.templateText = QStringLiteral("Hi");
    snippet.isExpansionEnabled = true;
    const ClipboardItem incoming =
        item({.title = QStringLiteral("Snippet title"),
              .recognizedQRPayloads = {QStringLiteral("a"), QStringLiteral("c")},
              .snippet = snippet,
              .searchIndex = QStringLiteral("BAR  baz")});
    const StoredClip merged = stored.mergingItem(incoming);
    EXPECT_EQ(merged.recognizedQRPayloads(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(merged.snippet(), snippet);
    EXPECT_EQ(merged.isPinned, true);
    EXPECT_EQ(merged.title, QStringLiteral("Snippet title"));
    EXPECT_EQ(merged.searchIndex, QStringLiteral("foo bar baz"));
    EXPECT_EQ(merged.id, stored.id);
    EXPECT_EQ(merged.items, stored.items);

    stored.searchIndex = std::nullopt;
    EXPECT_EQ(stored.mergingItem(item({.searchIndex = QStringLiteral("x")})).searchIndex,
              QStringLiteral("x"));
}

TEST_F(MergingItem, StoredValuesWinOverImportedOnes)
{
    stored.setNote(QStringLiteral("mine"));
    stored.lastUsedAt = day.adding(5);
    const StoredClip merged = stored.mergingItem(item({.lastUsedAt = day.adding(3),
                                                       .subtitle = QStringLiteral("sub"),
                                                       .note = QStringLiteral("theirs"),
                                                       .imageAnalysisCompleted = true}));
    EXPECT_EQ(merged.note(), QStringLiteral("mine"));
    EXPECT_EQ(merged.subtitle(), QStringLiteral("sub"));
    EXPECT_EQ(merged.lastUsedAt, day.adding(5));
    EXPECT_EQ(merged.imageAnalysisCompleted, true);
    EXPECT_EQ(merged.isPinned, false);
}

} // namespace
} // namespace pellora
