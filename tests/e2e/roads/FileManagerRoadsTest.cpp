// Files copied in a real file manager come back whole: the app keeps a select-all copy of a
// folder of thousands of files in PCManFM as one clip naming every file, and its paste of that
// clip into a PCManFM window of another folder copies every one of them there.
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "e2e/support/FileManagerWindow.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using e2e::FileManagerWindow;

// The names of the files in the folder, sorted.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A folder of `count` photos (empty files), as a camera's import makes it.
QString folderOfPhotos(const QTemporaryDir &root, const QString &name, int count)
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    for (int index = 0; index < count; ++index) {
        QFile photo(folder + u"/IMG_"_qs + QString::number(index) + u".jpg"_qs);
        EXPECT_TRUE(photo.open(QIODevice::WriteOnly));
    }
    return folder;
}

class FileManagerRoadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(root.isValid());
    }

    e2e::AppUnderTest app;
    e2e::CopiesFromOtherProcesses copies;
    QTemporaryDir root;
};

TEST_F(FileManagerRoadsTest, FilesCopiedInAFileManagerArePastedWholeIntoAnotherFolder)
{
    ASSERT_TRUE(app.start());
    for (const int count : {1'700, 10'000}) {
        SCOPED_TRACE(count);
        const QString number = QString::number(count);
        const QString photos = folderOfPhotos(root, u"Photos "_qs + number, count);
        FileManagerWindow source(photos, app.environment());
        ASSERT_TRUE(source.open());
        ASSERT_TRUE(source.copyAllFiles(count));
        const std::optional<StoredClip> clip = app.waitForClip(
            [&](const StoredClip &stored) { return stored.items.size() == count; }, 120);
        ASSERT_TRUE(clip) << "the copy of " << count << " files was not kept";
        // A later copy takes the clipboard: only the app's paste can bring the files back.
        const QString later = u"copied after "_qs + number + u" files"_qs;
        ASSERT_TRUE(copies.copy(later.toUtf8()));
        ASSERT_TRUE(app.waitForClip(
            [&](const StoredClip &stored) { return app.holdsText(stored, later); }));

        const QString copies = root.filePath(u"Copies "_qs + number);
        ASSERT_TRUE(QDir().mkpath(copies));
        FileManagerWindow target(copies, app.environment());
        ASSERT_TRUE(target.open());
        ASSERT_TRUE(app.runIntent({u"paste"_qs, clip->id.toString(QUuid::WithoutBraces)}));
        // The folder is listed a few times a second while the file manager copies.
        QElapsedTimer sinceListed;
        qsizetype copied = 0;
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                if (sinceListed.isValid() && sinceListed.elapsed() < 200)
                    return false;
                sinceListed.start();
                copied = QDir(copies).entryList(QDir::Files).size();
                return copied == count;
            },
            300))
            << copied << " of " << count << " files were copied";
        EXPECT_EQ(filesIn(copies), filesIn(photos));
    }
}

} // namespace
} // namespace pellora
