// A long search text kept in a file of its clip's folder: the history's records name the file
// instead of holding the text, the text comes back from it whole, a file that cannot be used
// costs only the text's computation, histories that hold their texts inline are still read, and
// a file replaced by a change goes once no saved record names it, and so do those a crash left
// in a clip's folder when the history is next opened, the folder's other files untouched.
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
#include <sys/stat.h>

#include <map>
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

// What a crash can leave in a clip's folder beside the files its records name, and what else
// may lie there: each entry planted under its name, "{search}" and "{content}" standing for the
// names of the clip's search text file and content file, and whether the next opening deletes it.
struct PlantedEntry {
    enum Kind { file, folder, link };
    const char *name;
    Kind kind;
    bool goes;
};

const PlantedEntry plantedEntries[] = {
    // A changed text's file whose record was never saved, or a replaced one not yet deleted.
    {"search-0123456789abcdef.txt", PlantedEntry::file, true},
    // Writes cut short: of a new text's file, of the named one written again, of the content.
    {".search-0123456789abcdef.txt.tmp-a1B2c3", PlantedEntry::file, true},
    {".{search}.tmp-Zz09aa", PlantedEntry::file, true},
    {".{content}.tmp-q1w2e3", PlantedEntry::file, true},
    // Names the store never gives.
    {"search-0123456789ABCDEF.txt", PlantedEntry::file, false},
    {"search-0123456789abcdef.txt.bak", PlantedEntry::file, false},
    {"search-01234567.txt", PlantedEntry::file, false},
    {"notes.txt", PlantedEntry::file, false},
    {".notes.txt.tmp-a1B2c3", PlantedEntry::file, false},
    {".search-0123456789abcdef.txt.tmp-a1B2c", PlantedEntry::file, false},
    // The store's names, but no file of the store's.
    {"search-1111111111111111.txt", PlantedEntry::folder, false},
    {"search-2222222222222222.txt", PlantedEntry::link, false},
};

// The room the entries of a folder take on disk.
qint64 roomTaken(const QString &folder)
{
    qint64 bytes = 0;
    for (const QString &name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot)) {
        struct stat status;
        if (::lstat(QFile::encodeName(folder + u'/' + name).constData(), &status) == 0)
            bytes += qint64(status.st_blocks) * 512;
    }
    return bytes;
}

class LeftoversInAClipFolder : public SearchTextFileTest {
protected:
    // A long text's clip, saved; its folder under the root.
    QString clipFolder;
    StoredManifest saved;

    void recordAndClose()
    {
        auto store = openStore();
        recordLongText(*store);
        store->waitUntilSaved();
        saved = store->manifest();
        clipFolder = QStringLiteral("Blobs/") + json::uuidString(saved.clips.first().id);
    }
    QString nameOf(const RelativePath &path) const { return path.toString().section(u'/', -1); }
    QString searchFileName() const
    {
        return nameOf(saved.clips.first().searchIndexFile->relativePath);
    }
    QString contentFileName() const
    {
        return nameOf(saved.clips.first().items.first().representations.first().relativePath);
    }
    void plantFile(const QString &relative, qsizetype size = 10)
    {
        writeFile(relative, QByteArray(size, 'x'));
    }
};

TEST_F(LeftoversInAClipFolder, GoAtTheNextOpeningAndEverythingElseStays)
{
    recordAndClose();
    const QString outside = fileSystem.path(QStringLiteral("outside.txt"));
    QFile::remove(outside);
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    std::map<QString, const PlantedEntry *> planted;
    for (const PlantedEntry &entry : plantedEntries) {
        const QString name = QString::fromUtf8(entry.name)
                                 .replace(QStringLiteral("{search}"), searchFileName())
                                 .replace(QStringLiteral("{content}"), contentFileName());
        const QString relative = clipFolder + u'/' + name;
        if (entry.kind == PlantedEntry::file)
            plantFile(relative);
        else if (entry.kind == PlantedEntry::folder)
            plantFile(relative + QStringLiteral("/inside.txt"));
        else
            ASSERT_TRUE(QFile::link(outside, path(relative)));
        planted[name] = &entry;
    }

    const auto reopened = openStore();
    // Deleted off the opener's thread.
    reopened->waitUntilSaved();
    EXPECT_EQ(reopened->manifest(), saved);
    EXPECT_EQ(found(reopened->listClips(), u"needle").size(), 1);
    for (const auto &[name, entry] : planted)
        EXPECT_EQ(exists(clipFolder + u'/' + name), !entry->goes) << name.toStdString();
    EXPECT_TRUE(exists(clipFolder + u'/' + searchFileName()));
    EXPECT_TRUE(exists(clipFolder + u'/' + contentFileName()));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// The leftovers took room the storage figure never counted: once they are gone, the folder takes
// what it took when the figure was last right.
TEST_F(LeftoversInAClipFolder, GoneTheFolderTakesWhatTheStorageFigureCounted)
{
    recordAndClose();
    const std::int64_t figure = openStore()->storedSizeOnDisk();
    const qint64 room = roomTaken(path(clipFolder));
    plantFile(clipFolder + QStringLiteral("/search-0123456789abcdef.txt"), 200'000);
    plantFile(clipFolder + QStringLiteral("/.search-0123456789abcdef.txt.tmp-a1B2c3"), 100'000);
    ASSERT_GT(roomTaken(path(clipFolder)), room);

    const auto reopened = openStore();
    reopened->waitUntilSaved();
    EXPECT_EQ(reopened->storedSizeOnDisk(), figure);
    EXPECT_EQ(roomTaken(path(clipFolder)), room);
}

// A history whose records could not all be read, or a clip folder that leads elsewhere: a
// leftover planted in the clip's folder stays, for the files it holds are not known.
struct UnknownRecords {
    const char *name;
    void (*apply)(const QString &root, const QString &clipFolder);
};

void PrintTo(const UnknownRecords &damage, std::ostream *stream)
{
    *stream << damage.name;
}

const UnknownRecords unknownRecords[] = {
    // The edit's line, which names the edited text's file.
    {"JournalLineDamaged",
     [](const QString &root, const QString &) {
         const QString path = root + QStringLiteral("/History.journal");
         QByteArray bytes = contentsOf(path);
         const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
         ASSERT_GT(lastLine, 0);
         bytes[lastLine + 1] = '\x01';
         replaceContents(path, bytes);
     }},
    {"JournalUnreadable",
     [](const QString &root, const QString &) {
         replaceContents(root + QStringLiteral("/History.journal"), "not a journal\n");
     }},
    {"ManifestAndItsCopyDamaged",
     [](const QString &root, const QString &) {
         for (const char *name : {"/History.json", "/History.backup.json"})
             replaceContents(root + QLatin1String(name), "{");
     }},
    {"ClipFolderIsALink",
     [](const QString &root, const QString &clipFolder) {
         const QString elsewhere = root + QStringLiteral("/../elsewhere");
         ASSERT_TRUE(QDir().rename(root + u'/' + clipFolder, elsewhere));
         ASSERT_TRUE(QFile::link(elsewhere, root + u'/' + clipFolder));
     }},
};

class LeftoversBesideUnknownRecords : public LeftoversInAClipFolder,
                                      public ::testing::WithParamInterface<UnknownRecords> {};

TEST_P(LeftoversBesideUnknownRecords, Stay)
{
    // Saved as a crash leaves it: the edit a line of the journal.
    recordAndClose();
    std::map<QString, QByteArray> rootFiles;
    {
        auto store = openStore();
        store->saveInBackground({});
        store->markUsed(saved.clips.first().id, clock.now());
        store->waitUntilSaved();
        store->updateDetails(saved.clips.first().id, QStringLiteral("Long text"),
                             QStringLiteral("a note"), std::nullopt);
        store->waitUntilSaved();
        for (const QString &name : metadataFiles) {
            if (exists(name))
                rootFiles[name] = readFile(name);
        }
    }
    for (const auto &[name, bytes] : rootFiles)
        writeFile(name, bytes);
    ASSERT_EQ(ManifestJournal::read(readFile(QStringLiteral("History.journal"))).lineCount(), 2);
    GetParam().apply(rootPath(), clipFolder);
    const QString leftover = clipFolder + QStringLiteral("/search-0123456789abcdef.txt");
    plantFile(leftover);
    const QStringList before = entries(clipFolder);

    openStore()->waitUntilSaved();
    EXPECT_TRUE(exists(leftover));
    EXPECT_EQ(entries(clipFolder), before);
}

INSTANTIATE_TEST_SUITE_P(Damage, LeftoversBesideUnknownRecords, ::testing::ValuesIn(unknownRecords),
                         [](const ::testing::TestParamInfo<UnknownRecords> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pellora
