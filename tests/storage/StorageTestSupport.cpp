#include "StorageTestSupport.h"

#include "platform/pasteboard/PasteboardType.h"
#include "storage/ManifestJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace pellora::storagetest {

ClipboardItem textItem(const QString &text, Date date, QUuid id)
{
    return ClipboardItem({
        .id = id,
        .createdAt = date,
        .lastCopiedAt = date,
        .kind = ClipboardItem::Kind::text,
        .title = text,
        .items = {ClipboardPayloadItem(
            {ClipboardRepresentation(PasteboardType::string, text.toUtf8())})},
    });
}

ClipboardItem itemWithRepresentations(const QList<QPair<QString, QByteArray>> &representations,
                                      Date date, QUuid id)
{
    QList<ClipboardRepresentation> list;
    for (const auto &[type, bytes] : representations)
        list.append(ClipboardRepresentation(type, bytes));
    return ClipboardItem({
        .id = id,
        .createdAt = date,
        .kind = ClipboardItem::Kind::content,
        .title = QStringLiteral("content"),
        .items = {ClipboardPayloadItem(list)},
    });
}

ClipboardItem fileListItem(qsizetype count, Date date, const QString &namePrefix)
{
    QList<ClipboardPayloadItem> items;
    items.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        const QByteArray url = "file:///files/" + namePrefix.toUtf8() + QByteArray::number(index);
        items.append(ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::fileURL, url)}));
    }
    return ClipboardItem({
        .id = QUuid::createUuid(),
        .createdAt = date,
        .lastCopiedAt = date,
        .kind = ClipboardItem::Kind::file,
        .title = QStringLiteral("%1 files").arg(count),
        .items = std::move(items),
    });
}

StoredClip storedClip(Date copied, bool pinned, std::int64_t bytes, QUuid id)
{
    StoredClip clip;
    clip.id = id;
    clip.createdAt = copied;
    clip.lastCopiedAt = copied;
    clip.title = json::uuidString(id);
    clip.isPinned = pinned;
    clip.items = {
        StoredPayloadItem{{StoredRepresentation{QStringLiteral("public.utf8-plain-text"), bytes,
                                                QString(64, u'0'), blobRelativePath(id, 0, 0)}}}};
    return clip;
}

HistoryLimits unlimited()
{
    return {.maximumItemCount = 1'000'000,
            .maximumAge = std::nullopt,
            .maximumTotalBytes = std::nullopt};
}

QList<ClipboardItem> shownBeforeTheWholeHistory(const ClipboardHistoryStore &store)
{
    QList<ClipboardItem> shown = store.listClips();
    const QList<StoredClip> &stored = store.manifest().clips;
    for (qsizetype index = 0; index < shown.size(); ++index) {
        if (!stored.at(index).searchIndexFile)
            continue;
        ClipboardItem::Fields fields = shown.at(index).fields();
        fields.searchIndex = ClipboardItem::searchIndexWithoutPayload(fields);
        shown[index] = ClipboardItem(std::move(fields));
    }
    return shown;
}

QStringList titles(const QList<ClipboardItem> &items)
{
    QStringList result;
    for (const ClipboardItem &item : items)
        result.append(item.title());
    return result;
}

QStringList texts(std::initializer_list<const char *> utf8Texts)
{
    QStringList result;
    for (const char *text : utf8Texts)
        result.append(QString::fromUtf8(text));
    return result;
}

bool StoreTest::journalHoldsNoChange() const
{
    const QString journal = QStringLiteral("History.journal");
    return !exists(journal) || ManifestJournal::read(readFile(journal)).lineCount() == 0;
}

std::unique_ptr<ClipboardHistoryStore> StoreTest::openStore()
{
    return std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(rootPath()), fileSystem,
                                                   clock);
}

QByteArray StoreTest::readFile(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void StoreTest::writeFile(const QString &relative, const QByteArray &bytes)
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Private, as the store makes its own folders: a looser one would be tightened and
    // reported on opening.
    for (QString folder = QFileInfo(target).absolutePath(); folder.startsWith(rootPath());
         folder = QFileInfo(folder).absolutePath())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

bool StoreTest::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QStringList StoreTest::entries(const QString &relative) const
{
    return QDir(path(relative))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

unsigned StoreTest::permissions(const QString &relative) const
{
    struct stat status {};
    if (::stat(QFile::encodeName(path(relative)).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

QStringList StoreTest::recoveryFolders() const
{
    return entries(QStringLiteral("Recovery"));
}

QStringList StoreTest::blobFolders() const
{
    return entries(QStringLiteral("Blobs"));
}

int StoreTest::writes() const
{
    // The newest clips written beside a manifest are only a shortcut to reading it.
    return fileSystem.callCount(FileSystemStep::writeFileAtomically) +
           fileSystem.callCount(FileSystemStep::newFile) -
           fileSystem.callCount(FileSystemStep::writeFileAtomically,
                                QStringLiteral("History.newest.json"));
}

QByteArray fixture(const QString &relative)
{
    QFile file(QStringLiteral(PELLORA_FIXTURES_DIR "/storage/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relative.toStdString();
    return file.readAll();
}

void StoreTest::installFixture(const QString &fixtureName, const QString &relative)
{
    writeFile(relative, fixture(fixtureName));
}

ClipboardHistoryStore::RecordOutcome StoreTest::recordText(ClipboardHistoryStore &store,
                                                           const QString &text)
{
    clock.advance(1);
    return store.record(textItem(text, clock.now()), unlimited(), largeLimit, largeLimit);
}

} // namespace pellora::storagetest
