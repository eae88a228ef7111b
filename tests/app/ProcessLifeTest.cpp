// The process's own life: the lock that keeps a second copy off the history.
#include "app/HistoryFolderLock.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pellora {
namespace {

TEST(HistoryFolderLockTest, OneHolderAtATimeAndTheFolderMadePrivate)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(u"data/Pellora/History"_qs);
    auto first = std::make_unique<HistoryFolderLock>(folder);
    ASSERT_EQ(first->acquire(), HistoryFolderLock::Outcome::acquired);
    for (const QString &made : {folder, home.filePath(u"data/Pellora"_qs)}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made.toStdString();
    }

    // Another open of the folder (as another process makes) finds it taken.
    HistoryFolderLock second(folder + u"/"_qs);
    EXPECT_EQ(second.acquire(), HistoryFolderLock::Outcome::heldElsewhere);
    first.reset();
    EXPECT_EQ(second.acquire(), HistoryFolderLock::Outcome::acquired);

    // A file where the folder should be: nothing to lock (the store says why).
    QFile blocker(home.filePath(u"file"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(HistoryFolderLock(blocker.fileName() + u"/History"_qs).acquire(),
              HistoryFolderLock::Outcome::unavailable);
}

} // namespace
} // namespace pellora
