// A long search text kept in a file of its clip's folder: the history's records name the file
// instead of holding the text, the text comes back from it whole, a file that cannot be used
// costs only the text's computation, histories that hold their texts inline are still read, and
// a file replaced by a change goes once no saved record names it.
#include "StorageTestSupport.h"

#include "model/ClipboardSearchFilters.h"
#include "model/SearchRanking.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ManifestJournal.h"
#include "storage/SearchTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <ostream>

namespace pellora {
namespace {

using storagetest::StoreTest;

const QString metadataFiles[] = {
    QStringLiteral("History.json"), QStringLiteral("History.backup.json"),
    QStringLiteral("History.newest.json"), QStringLiteral("History.journal")};

// Some 60 KB of words, ending in one found nowhere else.
QString longText()
{
    QString text;
    while (text.size() < 60'000)
        text += QStringLiteral("lorem ipsum dolor sit amet ");
    return text + QStringLiteral("needle");
}

// A text copied as the program copies it: a short title, the text as its one representation.
ClipboardItem textItemTitled(const QString &title, const QString &text, Date date)
{
    return ClipboardItem({
        .id = QUuid::createUuid(),
        .createdAt = date,
        .lastCopiedAt = date,
        .kind = ClipboardItem::Kind::text,
        .title = title,
        .items = {ClipboardPayloadItem(
            {ClipboardRepresentation(PasteboardType::string, text.toUtf8())})},
    });
}

class SearchTextFileTest : public StoreTest {
protected:
    ClipboardItem recordLongText(ClipboardHistoryStore &store)
    {
        clock.advance(1);
        const ClipboardItem item =
            textItemTitled(QStringLiteral("Long text"), longText(), clock.now());
        store.record(item, storagetest::unlimited(), storagetest::largeLimit,
                     storagetest::largeLimit);
        return item;
    }
    std::optional<ClipboardHistoryStore::NewestClips> newestClips()
    {
        return ClipboardHistoryStore::readNewestClips(QUrl::fromLocalFile(rootPath()), fileSystem,
                                                      storagetest::unlimited(), clock.now());
    }
    QList<ClipboardItem> found(const QList<ClipboardItem> &clips, QStringView query)
    {
        return filterAndRank(clips, query, {}, clock.now());
    }
};

TEST_F(SearchTextFileTest, TheRecordsNameTheFileAndTheTextComesBackFromItWhole)
{
    auto store = openStore();
    store->saveInBackground({});
    recordText(*store, QStringLiteral("short"));
    const ClipboardItem item = recordLongText(*store);
    const StoredClip stored = store->manifest().clips.first();
    ASSERT_TRUE(stored.searchIndexFile);
    EXPECT_EQ(readFile(stored.searchIndexFile->relativePath.toString()),
              item.searchIndex().toString().toUtf8());
    EXPECT_FALSE(readFile(QStringLiteral("History.journal")).contains("needle"));
    const StoredManifest saved = store->manifest();
    store.reset();

    for (const QString &name : metadataFiles) {
        EXPECT_LT(readFile(name).size(), 4096) << name.toStdString();
        EXPECT_FALSE(readFile(name).contains("needle")) << name.toStdString();
    }
    // What a start shows first reads neither the file nor the payload, as large: the clip is
    // found by its other fields until the whole history, read next, brings its text.
    fileSystem.resetCallCounts();
    const std::optional<ClipboardHistoryStore::NewestClips> shownFirst = newestClips();
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::readFile, QStringLiteral("/Blobs/")), 0);
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::readData, QStringLiteral("/Blobs/")), 0);
    const auto reopened = openStore();
    EXPECT_EQ(reopened->manifest(), saved);
    ASSERT_TRUE(shownFirst);
    EXPECT_EQ(shownFirst->clips, storagetest::shownBeforeTheWholeHistory(*reopened));
    EXPECT_EQ(storagetest::titles(found(reopened->listClips(), u"needle")),
              QStringList{QStringLiteral("Long text")});
    EXPECT_TRUE(found(shownFirst->clips, u"needle").isEmpty());
    EXPECT_EQ(storagetest::titles(found(shownFirst->clips, u"long")),
              QStringList{QStringLiteral("Long text")});
}

// Every text kept in a file comes back from it exactly; one whose UTF-8 would not give it back
// (a lone surrogate) stays in the records, and so does a short one.
TEST_F(SearchTextFileTest, EveryTextKeptInAFileComesBackExactly)
{
    const auto repeated = [](const QString &unit) {
        return unit.repeated(SearchTextFile::shortestKeptApart / unit.size() + 1);
    };
    const QString texts[] = {
        repeated(QStringLiteral("plain words ")),
        QChar(0xFEFF) + repeated(QStringLiteral("after a byte order mark ")),
        repeated(QStringLiteral("crème brûlée ")),
        repeated(QStringLiteral("café 東京 ")),
        repeated(QStringLiteral("\U0001F600 flags \U0001F1EB\U0001F1F7 ")),
    };
    QList<StoredClip> clips;
    for (const QString &text : texts) {
        ASSERT_TRUE(SearchTextFile::keepsApart(text));
        EXPECT_EQ(SearchText(text).utf8ByteCount(), text.toUtf8().size());
        StoredClip clip = storagetest::storedClip(clock.now());
        const SearchTextFile::Contents contents = SearchTextFile::of(clip.id, text);
        writeFile(contents.record.relativePath.toString(), contents.file.bytes);
        clip.searchIndexFile = contents.record;
        clips.append(clip);
    }
    SearchTextFile::readTexts(clips, rootPath(), fileSystem);
    for (qsizetype index = 0; index < clips.size(); ++index) {
        EXPECT_EQ(clips.at(index).searchIndex, texts[index]) << index;
        EXPECT_TRUE(clips.at(index).searchIndexFile) << index;
    }
    EXPECT_FALSE(SearchTextFile::keepsApart(QString(SearchTextFile::shortestKeptApart - 1, u'x')));
    EXPECT_FALSE(SearchTextFile::keepsApart(repeated(QStringLiteral("lone ")) + QChar(0xD800)));
}

// What is done to the file of a saved clip's search text, given the history's root and the
// file's path in it.
struct FileDamage {
    const char *name;
    void (*apply)(const QString &root, const QString &relative);
};

void PrintTo(const FileDamage &damage, std::ostream *stream)
{
    *stream << damage.name;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void replaceContents(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

const FileDamage fileDamages[] = {
    {"Missing",
     [](const QString &root, const QString &relative) { QFile::remove(root + u'/' + relative); }},
    {"CutShort",
     [](const QString &root, const QString &relative) {
         const QString path = root + u'/' + relative;
         QFile::resize(path, QFileInfo(path).size() / 2);
     }},
    {"Altered",
     [](const QString &root, const QString &relative) {
         const QString path = root + u'/' + relative;
         QByteArray bytes = contentsOf(path);
         bytes[bytes.size() / 2] = 'X';
         replaceContents(path, bytes);
     }},
    {"Longer",
     [](const QString &root, const QString &relative) {
         const QString path = root + u'/' + relative;
         replaceContents(path, contentsOf(path) + " more");
     }},
    {"NamedInAnotherClipsFolder",
     [](const QString &root, const QString &relative) {
         // The right bytes, but where a record must never lead: another clip's folder.
         const QString folder = QStringLiteral("Blobs/") + json::uuidString(QUuid::createUuid());
         const QString elsewhere = folder + u'/' + relative.section(u'/', 2);
         QDir(root).mkpath(folder);
         QFile::rename(root + u'/' + relative, root + u'/' + elsewhere);
         const auto escaped = [](const QString &path) { return path.toUtf8().replace("/", "\\/"); };
         for (const char *name : {"/History.json", "/History.backup.json"}) {
             const QString manifest = root + QLatin1String(name);
             QByteArray bytes = contentsOf(manifest);
             EXPECT_TRUE(bytes.contains(escaped(relative))) << name;
             replaceContents(manifest, bytes.replace(escaped(relative), escaped(elsewhere)));
         }
     }},
};

class UnusableSearchTextFile : public SearchTextFileTest,
                               public ::testing::WithParamInterface<FileDamage> {};

// The clip is read with its text computed from its fields and payload, found by it, and saved
// again with a file that holds it.
TEST_P(UnusableSearchTextFile, GivesTheTextComputedAgainAndSavedAgain)
{
    auto store = openStore();
    const ClipboardItem item = recordLongText(*store);
    const QString file = store->manifest().clips.first().searchIndexFile->relativePath.toString();
    store.reset();
    GetParam().apply(rootPath(), file);

    const std::optional<ClipboardHistoryStore::NewestClips> shownFirst = newestClips();
    const auto reopened = openStore();
    const QList<ClipboardItem> listed = reopened->listClips();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().searchIndex().toString(), item.searchIndex().toString());
    EXPECT_EQ(found(listed, u"needle").size(), 1);
    // What a start shows first does not read the file: it shows the clip as it shows any
    // clip whose text is in a file, and the whole history brings the text made again.
    if (shownFirst) {
        EXPECT_EQ(shownFirst->clips, storagetest::shownBeforeTheWholeHistory(*reopened));
    }
    const StoredClip &clip = reopened->manifest().clips.first();
    ASSERT_TRUE(clip.searchIndexFile);
    EXPECT_EQ(readFile(clip.searchIndexFile->relativePath.toString()),
              item.searchIndex().toString().toUtf8());
    EXPECT_EQ(openStore()->manifest(), reopened->manifest());
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableSearchTextFile, ::testing::ValuesIn(fileDamages),
                         [](const ::testing::TestParamInfo<FileDamage> &info) {
                             return std::string(info.param.name);
                         });

// A history written while the records held every search text is read as it was; its long
// texts are moved into files, and written out of the records by the next whole write.
TEST_F(SearchTextFileTest, AHistoryWithItsTextsInTheRecordsIsReadAndTheTextsMovedOut)
{
    StoredManifest earlier;
    {
        auto store = openStore();
        recordText(*store, QStringLiteral("short"));
        recordLongText(*store);
        earlier = store->manifest();
    }
    for (const QString &name : metadataFiles)
        QFile::remove(path(name));
    for (StoredClip &clip : earlier.clips) {
        if (clip.searchIndexFile)
            QFile::remove(path(clip.searchIndexFile->relativePath.toString()));
        clip.searchIndexFile.reset();
    }
    earlier.generation.reset();
    const QByteArray inline_ = earlier.encoded();
    ASSERT_TRUE(inline_.contains("needle"));
    writeFile(QStringLiteral("History.json"), inline_);
    writeFile(QStringLiteral("History.backup.json"), inline_);

    auto store = openStore();
    EXPECT_EQ(store->listClips().at(0).searchIndex().toString(), earlier.clips.at(0).searchIndex);
    store->saveInBackground({});
    store->finishSaving();
    const StoredManifest moved = store->manifest();
    store.reset();
    for (const QString &name : metadataFiles)
        EXPECT_FALSE(readFile(name).contains("needle")) << name.toStdString();
    const auto reopened = openStore();
    EXPECT_EQ(reopened->manifest(), moved);
    EXPECT_EQ(reopened->listClips().at(0).searchIndex().toString(),
              earlier.clips.at(0).searchIndex);
    EXPECT_EQ(found(reopened->listClips(), u"needle").size(), 1);
}

// A change of a long text's search text writes a new file; the one it replaces goes once two
// whole writes of the history have passed it, unless a later change names it again.
TEST_F(SearchTextFileTest, AReplacedFileGoesOnceNoSavedRecordNamesIt)
{
    auto store = openStore();
    recordLongText(*store);
    const QUuid id = store->manifest().clips.first().id;
    const auto fileNamed = [&] {
        return store->manifest().clips.first().searchIndexFile->relativePath.toString();
    };
    const QString first = fileNamed();

    store->updateDetails(id, QStringLiteral("Long text"), QStringLiteral("a note"), std::nullopt);
    const QString noted = fileNamed();
    ASSERT_NE(noted, first);
    EXPECT_TRUE(readFile(noted).contains("a note"));
    EXPECT_TRUE(exists(first)) << "named by the history saved before";
    store->markUsed(id, clock.now());
    store->markUsed(id, clock.now());
    EXPECT_FALSE(exists(first));

    // Back to the first text: its file is written again, and kept when the note's goes.
    store->updateDetails(id, QStringLiteral("Long text"), std::nullopt, std::nullopt);
    EXPECT_EQ(fileNamed(), first);
    store->updateDetails(id, QStringLiteral("Long text"), QStringLiteral("a note"), std::nullopt);
    store->updateDetails(id, QStringLiteral("Long text"), std::nullopt, std::nullopt);
    for (int save = 0; save < 3; ++save)
        store->markUsed(id, clock.now());
    EXPECT_TRUE(exists(first));
    EXPECT_FALSE(exists(noted));
    EXPECT_EQ(openStore()->manifest(), store->manifest());
}

} // namespace
} // namespace pellora
