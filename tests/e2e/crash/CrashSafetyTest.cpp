// The app killed at random moments while another process copies 20 times a second: after
// each restart the history opens as it was left (no recovery needed), every clip the manifest
// held before the kill is still there with files that read back to their recorded hash, and
// nothing left over by an interrupted write outlives the next start.
#include "e2e/support/AppUnderTest.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

namespace pellora {
namespace {

constexpr int killCount = 50;

// Copies "crash copy N" for N cycling through 50 values, one every 50 ms, each served by its
// own xclip, the way a user's copies replace each other. Cycling keeps the history under its
// default count limit, so no clip leaves it for a reason other than a fault.
void startCopier(QProcess &copier)
{
    copier.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"),
                  QStringLiteral("i=0; while true; do printf 'crash copy %d' $((i % 50)) | "
                                 "xclip -selection clipboard -i; i=$((i + 1)); sleep 0.05; done")});
}

QString hashOf(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
}

// Everything in the history folder that the manifest does not account for.
QStringList leftovers(const QString &root, const StoredManifest &manifest)
{
    QSet<QString> referenced;
    for (const StoredClip &clip : manifest.clips)
        for (const StoredPayloadItem &item : clip.items)
            for (const StoredRepresentation &representation : item.representations)
                referenced.insert(root + u'/' + representation.relativePath.toString());
    QStringList found;
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    QDirIterator files(root, filters, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = files.fileName();
        if (path == root + QStringLiteral("/History.json") ||
            path == root + QStringLiteral("/History.backup.json") ||
            (QFileInfo(path).path() == root && !name.startsWith(u'.')))
            continue;
        if (!referenced.contains(path))
            found << path.mid(root.size() + 1);
    }
    QDirIterator folders(root + QStringLiteral("/Blobs"),
                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (folders.hasNext()) {
        const QString path = folders.next();
        if (QDir(path).isEmpty())
            found << path.mid(root.size() + 1);
    }
    return found;
}

TEST(CrashSafetyTest, KillsWhileCopyingLoseNothingThatWasStored)
{
    e2e::AppUnderTest app;
    ASSERT_TRUE(app.isValid());
    QProcess copier;
    startCopier(copier);
    ASSERT_TRUE(copier.waitForStarted(5000));

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    QRandomGenerator random(seed);
    int storedBeforeKills = 0;
    qsizetype mostLeftovers = 0;
    QStringList leftAtTheLastKill;

    for (int round = 0; round < killCount; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(app.start()) << "the app came up after the kill";
        // A manifest a kill left behind decodes at the next start (the first rounds may kill
        // before anything was saved).
        if (QFile::exists(app.manifestPath())) {
            ASSERT_TRUE(app.manifestOnDisk());
        }
        // A random moment: sometimes while the app still starts up its capture, sometimes
        // in the middle of steady copying.
        const double runSeconds = 0.05 + random.bounded(1500) / 1000.0;
        test::processEventsUntil([] { return false; }, runSeconds);

        // The manifest just before the kill; whatever it lists must survive it.
        const std::optional<StoredManifest> before = app.manifestOnDisk();
        app.kill();
        const std::optional<StoredManifest> after = app.manifestOnDisk();
        if (!before) {
            // Nothing stored yet (the first rounds may kill before the first save).
            ASSERT_FALSE(QFile::exists(app.manifestPath()) && !after)
                << "a manifest on disk after the kill always decodes";
            continue;
        }
        ASSERT_TRUE(after) << "the manifest on disk decodes after the kill: no recovery needed";
        storedBeforeKills = int(before->clips.size());
        for (const StoredClip &clip : before->clips) {
            const qsizetype index = after->indexOfClip(clip.id);
            ASSERT_GE(index, 0) << "clip " << clip.title.toStdString() << " survived";
            for (const StoredPayloadItem &item : after->clips[index].items)
                for (const StoredRepresentation &representation : item.representations)
                    ASSERT_EQ(hashOf(app.storedBytes(representation)),
                              representation.contentHash.toString())
                        << representation.relativePath.toString().toStdString() << " reads back";
        }
        const QStringList left = leftovers(app.historyFolder(), *after);
        // The writes in flight at the kill may leave their staging folders and temporary
        // files behind; the next start clears them, so nothing outlives the start after it.
        for (const QString &earlier : std::as_const(leftAtTheLastKill))
            EXPECT_FALSE(left.contains(earlier)) << earlier.toStdString() << " outlived a start";
        leftAtTheLastKill = left;
        mostLeftovers = std::max(mostLeftovers, left.size());
    }
    test::stopProcess(copier);
    EXPECT_GT(storedBeforeKills, 0) << "copies were stored between the kills";

    // After a last clean start nothing is left over at all.
    ASSERT_TRUE(app.start());
    const std::optional<StoredManifest> last = app.manifestOnDisk();
    ASSERT_TRUE(last);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return leftovers(app.historyFolder(), *app.manifestOnDisk()).isEmpty(); }, 10))
        << leftovers(app.historyFolder(), *last).join(QStringLiteral(", ")).toStdString();
    std::printf("kills %d, clips stored %d, most leftovers after a kill %lld\n", killCount,
                storedBeforeKills, qlonglong(mostLeftovers));
}

} // namespace
} // namespace pellora
