#include "model/ClipboardRepresentation.h"
#include "model/ClipboardDataError.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "platform/json/Json.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unordered_set>

namespace pellora {

namespace {

const QString stringType = QStringLiteral("public.utf8-plain-text");
const QString emptyDigest =
    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString helloDigest =
    QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");

// A folder of blob files and file-backed representations of them.
class BlobFolder {
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static ClipboardRepresentation backedBy(const QString &path, std::int64_t byteCount,
                                            const QString &hash,
                                            std::optional<QByteArray> inMemory = std::nullopt)
    {
        return ClipboardRepresentation(stringType, byteCount, hash, std::move(inMemory),
                                       QUrl::fromLocalFile(path));
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

ClipboardDataError loadError(const ClipboardRepresentation &representation)
{
    try {
        representation.loadData();
    } catch (const ClipboardDataError &error) {
        return error;
    }
    ADD_FAILURE() << "loadData did not throw";
    return ClipboardDataError::pasteboardWriteFailed();
}

} // namespace

TEST(ClipboardRepresentationTest, FromBytesHoldsThemWithTheirCountAndLowerCaseDigest)
{
    const ClipboardRepresentation empty(stringType, QByteArray());
    EXPECT_EQ(empty.type, stringType);
    EXPECT_EQ(empty.byteCount, 0);
    EXPECT_EQ(empty.contentHash, emptyDigest);
    EXPECT_EQ(empty.inMemoryData, QByteArray());
    EXPECT_EQ(empty.backingFileURL(), std::nullopt);
    EXPECT_EQ(empty.loadData(), QByteArray());

    const ClipboardRepresentation hello(stringType, "hello");
    EXPECT_EQ(hello.byteCount, 5);
    EXPECT_EQ(hello.contentHash, helloDigest);
}

TEST(ClipboardRepresentationTest, BackingFileIsReadOnlyWhenItsSizeAndDigestMatch)
{
    BlobFolder blobs;
    const QString hello = blobs.write("hello", "hello");
    const QString empty = blobs.write("empty", QByteArray());
    const QString jello = blobs.write("jello", "jello");
    const QString longer = blobs.write("longer", "hello, world");
    const QString missing = blobs.path("missing");
    const QString upperCaseDigest = helloDigest.toUpper();

    EXPECT_EQ(BlobFolder::backedBy(hello, 5, helloDigest).loadData(), QByteArray("hello"));
    EXPECT_EQ(BlobFolder::backedBy(empty, 0, emptyDigest).loadData(), QByteArray());

    struct Case {
        const char *name;
        ClipboardRepresentation representation;
        ClipboardDataError expected;
    };
    const Case cases[] = {
        {"no file location at all",
         ClipboardRepresentation(stringType, 5, helloDigest, std::nullopt, std::nullopt),
         ClipboardDataError::missingBackingFile(stringType)},
        {"a missing file at a location", BlobFolder::backedBy(missing, 5, helloDigest),
         ClipboardDataError::cannotRead(
             stringType, FileSystemError(FileOperation::read, missing, ENOENT).errorDescription())},
        {"a longer file, whose digest is wrong too, fails on its size first",
         BlobFolder::backedBy(longer, 5, helloDigest),
         ClipboardDataError::sizeMismatch(stringType, 5, 12)},
        {"an empty file where bytes are expected", BlobFolder::backedBy(empty, 5, helloDigest),
         ClipboardDataError::sizeMismatch(stringType, 5, 0)},
        {"the right size with other content", BlobFolder::backedBy(jello, 5, helloDigest),
         ClipboardDataError::hashMismatch(stringType)},
        {"a digest stored in upper case", BlobFolder::backedBy(hello, 5, upperCaseDigest),
         ClipboardDataError::hashMismatch(stringType)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(c.representation), c.expected);
    }

    // Nothing was changed on disk by the failed loads.
    QFile file(jello);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("jello"));
}

TEST(ClipboardRepresentationTest, InMemoryBytesWinWithoutTouchingTheFile)
{
    BlobFolder blobs;
    // Even the wrong count and digest are not checked on bytes held in memory.
    const ClipboardRepresentation representation = BlobFolder::backedBy(
        blobs.path("missing"), 99, QStringLiteral("not a digest"), QByteArray("in memory"));
    EXPECT_EQ(representation.loadData(), QByteArray("in memory"));
}

TEST(ClipboardRepresentationTest, ReadFailureCarriesTheFileLayersDescription)
{
    FaultInjectingFileSystem fileSystem;
    const QString path = fileSystem.path("blob");
    fileSystem.writeFileAtomically(path, "hello");
    const ClipboardRepresentation representation = BlobFolder::backedBy(path, 5, helloDigest);
    EXPECT_EQ(representation.loadData(fileSystem), QByteArray("hello"));

    fileSystem.failNext(FileSystemStep::readFile, EIO);
    try {
        representation.loadData(fileSystem);
        FAIL() << "loadData did not throw";
    } catch (const ClipboardDataError &error) {
        const QString underlying =
            FileSystemError(FileOperation::read, path, EIO).errorDescription();
        EXPECT_EQ(error, ClipboardDataError::cannotRead(stringType, underlying));
        EXPECT_EQ(error.errorDescription(),
                  "The stored text representation could not be read: " +
                      underlying);
    }
}

TEST(ClipboardRepresentationTest, EqualityAndHashIgnoreWhereTheBytesLive)
{
    BlobFolder blobs;
    const ClipboardRepresentation inMemory(stringType, "hello");
    const ClipboardRepresentation onDisk =
        BlobFolder::backedBy(blobs.write("hello", "hello"), 5, helloDigest);
    EXPECT_EQ(inMemory, onDisk);
    EXPECT_EQ(qHash(inMemory), qHash(onDisk));
    EXPECT_EQ(std::hash<ClipboardRepresentation>()(inMemory),
              std::hash<ClipboardRepresentation>()(onDisk));

    EXPECT_NE(inMemory, ClipboardRepresentation(QStringLiteral("public.html"), "hello"));
    EXPECT_NE(inMemory, ClipboardRepresentation(stringType, "jello"));
    EXPECT_NE(inMemory, BlobFolder::backedBy(blobs.path("hello"), 6, helloDigest));
    // The digest is compared as text.
    EXPECT_NE(inMemory, BlobFolder::backedBy(blobs.path("hello"), 5, helloDigest.toUpper()));

    const std::unordered_set<ClipboardRepresentation> set{inMemory, onDisk};
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(QSet<ClipboardRepresentation>({inMemory, onDisk}).size(), 1);
}

TEST(ClipboardRepresentationTest, JsonHoldsTypeAndBase64BytesAndDropsTheBackingFile)
{
    BlobFolder blobs;
    const ClipboardRepresentation onDisk =
        BlobFolder::backedBy(blobs.write("hello", "hello"), 5, helloDigest);

    const json::Value encoded = onDisk.toJson();
    EXPECT_EQ(json::writeJson(encoded, {.sortedKeys = true}),
              R"({"data":"aGVsbG8=","type":"public.utf8-plain-text"})");

    const ClipboardRepresentation decoded = ClipboardRepresentation::fromJson(encoded);
    EXPECT_EQ(decoded, onDisk);
    EXPECT_EQ(decoded.inMemoryData, QByteArray("hello"));
    EXPECT_EQ(decoded.backingFileURL(), std::nullopt);

    // Count and digest come from the decoded bytes, never from the document.
    const ClipboardRepresentation fresh = ClipboardRepresentation::fromJson(
        json::parseJson(R"({"type":"public.png","data":"","byteCount":7,"contentHash":"x"})"));
    EXPECT_EQ(fresh.byteCount, 0);
    EXPECT_EQ(fresh.contentHash, emptyDigest);
}

TEST(ClipboardRepresentationTest, EncodingVerifiesTheBackingFile)
{
    BlobFolder blobs;
    const ClipboardRepresentation damaged =
        BlobFolder::backedBy(blobs.write("jello", "jello"), 5, helloDigest);
    try {
        damaged.toJson();
        FAIL() << "toJson did not throw";
    } catch (const ClipboardDataError &error) {
        EXPECT_EQ(error, ClipboardDataError::hashMismatch(stringType));
    }
}

TEST(ClipboardRepresentationTest, DecodingRequiresBothKeysWithTheirTypes)
{
    const char *documents[] = {
        R"({"data":"aGVsbG8="})",
        R"({"type":"public.png"})",
        R"({"type":null,"data":"aGVsbG8="})",
        R"({"type":3,"data":"aGVsbG8="})",
        R"({"type":"public.png","data":"not base64!"})",
        R"(["public.png","aGVsbG8="])",
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        EXPECT_THROW(ClipboardRepresentation::fromJson(json::parseJson(document)),
                     json::JsonDecodingError);
    }
}

TEST(ClipboardRepresentationTest, PngDataEncodesTheImageLosslessly)
{
    EXPECT_EQ(pngData(QImage()), std::nullopt);

    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    image.setPixelColor(2, 1, QColor(200, 100, 0, 255));
    const std::optional<QByteArray> png = pngData(image);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));

    const QImage decoded = QImage::fromData(*png, "PNG");
    ASSERT_EQ(decoded.size(), QSize(3, 2));
    EXPECT_EQ(decoded.pixelColor(2, 1), QColor(200, 100, 0, 255));
    EXPECT_EQ(decoded.pixelColor(0, 0), QColor(10, 20, 30, 128));
}

} // namespace pellora
