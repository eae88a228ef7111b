// Reading a manifest file when a history opens: a file too large to read whole is checked part
// by part first, so that a damaged one is refused in bounded memory, and the check agrees with
// the decoder on every text.
#include "StorageTestSupport.h"

#include "platform/json/Json.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestFileReader.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace pellora {
namespace {

using storagetest::copyName;
using storagetest::primaryName;
using storagetest::storedClip;

StoredManifest manifestOf(int clips)
{
    StoredManifest manifest;
    manifest.generation = 4;
    for (int index = 0; index < clips; ++index) {
        StoredClip clip = storedClip(Date::fromSecondsSinceReferenceDate(800000000 + index));
        clip.title = QStringLiteral("clip \"%1\" [with] {brackets} \\ and \u00e9").arg(index);
        manifest.clips.append(clip);
    }
    return manifest;
}

// What check makes of the text given in parts of partSize bytes: the version, or nullopt when
// it throws.
std::optional<std::int64_t> checkedVersion(const QByteArray &text, qsizetype partSize)
{
    qsizetype offset = 0;
    const std::function<QByteArray()> nextPart = [&] {
        const QByteArray part = text.mid(offset, partSize);
        offset += part.size();
        return part;
    };
    try {
        const StoredManifest::CheckedText checked = StoredManifest::check(nextPart);
        // Only whitespace follows the value, up to the end or a NUL byte.
        const QByteArray rest = text.mid(checked.length);
        EXPECT_TRUE(std::all_of(rest.begin(), std::find(rest.begin(), rest.end(), '\0'),
                                [](char c) { return QByteArrayView(" \t\r\n").contains(c); }))
            << text.toStdString();
        return checked.version;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> decodedVersion(const QByteArray &text)
{
    try {
        return StoredManifest::decode(text).version;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The check reads a text as the decoder does: every cut, every changed byte, and the forms a
// manifest written elsewhere may take, whatever parts the text comes in.
TEST(ManifestCheck, AgreesWithTheDecoderOnEveryText)
{
    const QByteArray good = manifestOf(2).encoded();
    QList<QByteArray> texts = {
        good,
        "\xEF\xBB\xBF" + good,
        good + QByteArrayLiteral("  \n\0\0garbage after a NUL"),
        " {\n \"version\" : 1 ,\n \"clips\" : [ ] \n} \n",
        "{\"clips\":[],\"clips\":null,\"version\":1}",
        "{\"clips\":null,\"clips\":[],\"version\":1}",
        "{\"version\":1,\"clips\":[],\"version\":null}",
        "{\"\\u0063lips\":[],\"version\":1,\"other\":{\"a\":[1,2,{\"b\":\"]}\\\"\"}]}}",
        "{\"clips\":[],\"version\":1,\"other\":[1,}",
        "{\"clips\":[],\"version\":1,\"generation\":\"7\"}",
        "{\"clips\":[],\"version\":1,\"generation\":null}",
        "{\"clips\":{},\"version\":1}",
        "{\"clips\":[],\"version\":1,}",
        "{\"clips\":[],\"version\":1}}",
        "{\"clips\":[{}],\"version\":1}",
        "{\"clips\":[],\"version\":2}",
        "{\"clips\":[]}",
        "{\"version\":1}",
        "{}",
        "[]",
        "1",
        "",
        "{\"clips\":[],\"version\":1,\"deep\":" + QByteArray(600, '[') + QByteArray(600, ']') + "}",
        "{\"clips\":[],\"version\":1 x}",
        "{\"clips\":[],\"version\":01}",
        "{\"clips\":[],\"version\":1e0}",
        "{\"clips\":[] \"version\":1}",
    };
    for (qsizetype length = 0; length < good.size(); ++length)
        texts.append(good.left(length));
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char replacement : {'x', '"', '}', ']', ',', '\\', '\0', ' '}) {
            QByteArray damaged = good;
            damaged[at] = replacement;
            texts.append(damaged);
        }
    }
    for (const QByteArray &text : std::as_const(texts)) {
        const std::optional<std::int64_t> expected = decodedVersion(text);
        for (const qsizetype partSize : {1, 7, 4096}) {
            ASSERT_EQ(checkedVersion(text, partSize), expected)
                << "parts of " << partSize << ": " << text.left(300).toStdString();
        }
    }
}

// Counts the largest read, whole or in part.
class ReadSizeFileSystem final : public PosixFileSystem {
public:
    QByteArray readFile(const QString &path, std::optional<std::int64_t> maxBytes,
                        FileOrigin origin) const override
    {
        return noted(PosixFileSystem::readFile(path, maxBytes, origin));
    }
    QByteArray readFilePart(const QString &path, std::int64_t offset, qsizetype count,
                            FileOrigin origin) const override
    {
        return noted(PosixFileSystem::readFilePart(path, offset, count, origin));
    }

    mutable qsizetype largestRead = 0;

private:
    QByteArray noted(QByteArray bytes) const
    {
        largestRead = std::max(largestRead, bytes.size());
        return bytes;
    }
};

class ManifestFileReaderTest : public storagetest::StoreTest {
protected:
    static constexpr std::int64_t readWholeBytes = 16 * 1024;
    static constexpr qsizetype partBytes = 4 * 1024;

    ManifestFileReader::Result read(const QByteArray &bytes)
    {
        writeFile(primaryName, bytes);
        files.largestRead = 0;
        return ManifestFileReader(files, readWholeBytes, partBytes).read(path(primaryName));
    }

    ReadSizeFileSystem files;
};

TEST_F(ManifestFileReaderTest, DamagedFileAboveTheBoundIsRefusedReadingOnlyParts)
{
    const StoredManifest manifest = manifestOf(200);
    const QByteArray good = manifest.encoded();
    ASSERT_GT(good.size(), 3 * readWholeBytes);

    const ManifestFileReader::Result read = this->read(good);
    EXPECT_EQ(read.state, ManifestFileReader::State::good);
    EXPECT_EQ(read.manifest, manifest);
    EXPECT_EQ(read.manifest.generation, manifest.generation);
    // Zeros a crash left after the text are not read whole.
    EXPECT_EQ(this->read(good + QByteArray(4 * readWholeBytes, '\0')).manifest, manifest);
    EXPECT_EQ(files.largestRead, good.size());

    const qsizetype lastKind = good.lastIndexOf("\"kind\":\"Text\"");
    ASSERT_GE(lastKind, 0);
    const struct {
        const char *name;
        QByteArray bytes;
    } damaged[] = {
        {"a clip of no kind near the end", QByteArray(good).replace(lastKind + 8, 4, "Txet")},
        {"cut short", good.chopped(2)},
        {"garbage at the end", good + "x"},
        {"of another version", QByteArray(good).replace("\"version\":1", "\"version\":2")},
        {"zeros", QByteArray(4 * readWholeBytes, '\0')},
    };
    for (const auto &file : damaged) {
        SCOPED_TRACE(file.name);
        ASSERT_EQ(this->read(file.bytes).state, ManifestFileReader::State::bad);
        EXPECT_LE(files.largestRead, partBytes);
    }
    // At the bound and below, a file is read whole, once.
    const QByteArray small = manifestOf(1).encoded();
    EXPECT_EQ(this->read(small).state, ManifestFileReader::State::good);
    EXPECT_EQ(this->read(small.chopped(1)).state, ManifestFileReader::State::bad);
    EXPECT_EQ(files.largestRead, small.size() - 1);
    EXPECT_EQ(ManifestFileReader(files).read(path(QStringLiteral("missing.json"))).state,
              ManifestFileReader::State::missing);
}

// A damaged manifest larger than the store reads whole (zeros a file system left after a
// crash, in a file that takes no disk space) is never read whole: the recovery copy restores it.
TEST_F(ManifestFileReaderTest, StoreRefusesALargeDamagedManifestWithoutReadingItWhole)
{
    {
        const auto store = openStore();
        recordText(*store, QStringLiteral("kept"));
    }
    const QByteArray good = readFile(primaryName);
    // Cut short, then zeros up to just past the bound.
    writeFile(primaryName, good.left(good.size() / 2));
    ASSERT_TRUE(QFile::resize(path(primaryName), ManifestFileReader::defaultReadWholeBytes + 1));
    fileSystem.resetCallCounts();
    const auto reopened = openStore();
    EXPECT_EQ(storagetest::titles(reopened->listClips()), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::readFile, primaryName), 0);
    // A part of the damaged file, then the end of the restored one, which the newest clips
    // written beside it are checked against.
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::readFilePart, primaryName), 2);
    ASSERT_EQ(recoveryFolders().size(), 1);
    EXPECT_EQ(reopened->latestIssue(), historyStoreTexts().recoveredFromBackup.arg(path(
                                           QStringLiteral("Recovery/") + recoveryFolders()[0])));
    EXPECT_EQ(readFile(primaryName), good);
    EXPECT_EQ(readFile(copyName), good);
}

} // namespace
} // namespace pellora
