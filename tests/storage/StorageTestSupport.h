#pragma once

#include "model/ClipboardItem.h"
#include "platform/clock/ManualClock.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "storage/ClipboardHistoryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

namespace pellora::storagetest {

// A plain-text item whose content is text, copied (and created) at date.
ClipboardItem textItem(const QString &text, Date date, QUuid id = QUuid::createUuid());
// An item of one payload item holding one representation of each given type, with bytes.
ClipboardItem itemWithRepresentations(const QList<QPair<QString, QByteArray>> &representations,
                                      Date date, QUuid id = QUuid::createUuid());

// A list of files as a file manager copies it: one payload item per file, each holding its
// file URL (file:///files/<name prefix><index>).
ClipboardItem fileListItem(qsizetype count, Date date, const QString &namePrefix = {});

// A stored clip with one representation of the given size, for the pure operations.
StoredClip storedClip(Date copied, bool pinned = false, std::int64_t bytes = 10,
                      QUuid id = QUuid::createUuid());

// Limits that keep everything.
HistoryLimits unlimited();

inline constexpr std::int64_t largeLimit = 1'000'000'000;

// The manifest, its recovery copy, and the one clip of the fixture recovery/good.json (its
// blob file is recovery/<fixtureBlobPath>).
inline const QString primaryName = QStringLiteral("History.json");
inline const QString copyName = QStringLiteral("History.backup.json");
inline const QString fixtureBlobPath =
    QStringLiteral("Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/0-0.blob");

QStringList titles(const QList<ClipboardItem> &items);

// The store's clips as a start shows them before the whole history is read: each whole, but
// one whose search text is kept in a file holds the search text of its other fields.
QList<ClipboardItem> shownBeforeTheWholeHistory(const ClipboardHistoryStore &store);

// Runs a change of the store and checks the change it reports: the clips listed before, patched
// with it, are the clips listed after. Returns those.
template <typename... Parameters, typename... Arguments>
QList<ClipboardItem> listAfter(ClipboardHistoryStore &store,
                               ClipListChange (ClipboardHistoryStore::*change)(Parameters...),
                               Arguments &&...arguments)
{
    QList<ClipboardItem> listed = store.listClips();
    (store.*change)(std::forward<Arguments>(arguments)...).applyTo(listed);
    const QList<ClipboardItem> after = store.listClips();
    EXPECT_EQ(listed, after);
    return after;
}
// The texts as a list: texts({"a", "b"}).
QStringList texts(std::initializer_list<const char *> utf8Texts);

// A file of tests/fixtures/storage.
QByteArray fixture(const QString &relative);

// A history root in a fresh temporary folder whose file operations can be made to fail.
class StoreTest : public ::testing::Test {
protected:
    FaultInjectingFileSystem fileSystem;
    ManualClock clock;

    QString rootPath() const { return fileSystem.path(QStringLiteral("History")); }
    // A path under the history root.
    QString path(const QString &relative) const { return rootPath() + u'/' + relative; }

    std::unique_ptr<ClipboardHistoryStore> openStore();

    QByteArray readFile(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &bytes);
    bool exists(const QString &relative) const;
    QStringList entries(const QString &relative) const;
    // Permission bits of an item under the root.
    unsigned permissions(const QString &relative) const;
    // The sub-folders of "Recovery".
    QStringList recoveryFolders() const;
    // The folders under "Blobs".
    QStringList blobFolders() const;
    // How many files of the history have been written so far: atomically, or as a clip's new
    // files.
    int writes() const;
    // Whether the manifest alone holds the history: "History.journal" is missing, or holds its
    // header alone (what folding it into the manifest leaves).
    bool journalHoldsNoChange() const;
    // Copies tests/fixtures/storage/<fixture> to the root as relative.
    void installFixture(const QString &fixtureName, const QString &relative);

    // record with unlimited limits.
    ClipboardHistoryStore::RecordOutcome recordText(ClipboardHistoryStore &store,
                                                    const QString &text);
};

} // namespace pellora::storagetest
