#include "platform/filesystem/PosixFileSystem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <unistd.h>

// The calls that make files durable, counted on their way to the C library: this program's own
// definitions come before the library's.
namespace {
std::atomic<int> wholeFileSystemSyncs = 0;
std::atomic<int> fileSyncs = 0;
} // namespace

extern "C" int syncfs(int descriptor)
{
    ++wholeFileSystemSyncs;
    using Call = int (*)(int);
    static const auto next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "syncfs"));
    return next(descriptor);
}

extern "C" int fdatasync(int descriptor)
{
    ++fileSyncs;
    using Call = int (*)(int);
    static const auto next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fdatasync"));
    return next(descriptor);
}

namespace pellora {
namespace {

// A clip's files never wait for what other programs have written: each is synced on its own,
// however many there are, and the file system is never synced whole.
TEST(NewFilesDurability, EachFileIsSyncedOnItsOwnNeverTheWholeFileSystem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PosixFileSystem fileSystem;
    for (const int count : {1, 4, 5, 40}) {
        const QString path = folder.filePath(QString::number(count));
        fileSystem.createFolder(path);
        QList<NewFile> files;
        for (int index = 0; index < count; ++index)
            files.append({QString::number(index), QByteArray(100, 'x')});
        wholeFileSystemSyncs = 0;
        fileSyncs = 0;
        fileSystem.writeNewFiles(path, files);
        EXPECT_EQ(wholeFileSystemSyncs, 0) << count;
        EXPECT_EQ(fileSyncs, count) << count;
    }
}

} // namespace
} // namespace pellora
