// Where the command finds the application and the application its command: beside it in a
// build folder, in the install folder relative to it once installed.
#include "app/command/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class ProgramFilesTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return root.filePath(relative); }
    // The same path as the system's bytes, as the command reads it.
    std::string systemPath(const QString &relative) const
    {
        return QFile::encodeName(path(relative)).toStdString();
    }

    // A file at the relative path, executable or not.
    void place(const QString &relative, bool executable = true) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
    }

    std::optional<std::string> applicationBesideCommandIn(const QString &folder) const
    {
        return ProgramFiles::companion(systemPath(folder + u"/pellora"_qs), "pellora-app",
                                       "../libexec/pellora");
    }

    QTemporaryDir root;
};

TEST_F(ProgramFilesTest, TheApplicationBesideTheCommandComesFirst)
{
    place(u"build/pellora-app"_qs);
    EXPECT_EQ(applicationBesideCommandIn(u"build"_qs), systemPath(u"build/pellora-app"_qs));

    place(u"build/../libexec/pellora/pellora-app"_qs);
    EXPECT_EQ(applicationBesideCommandIn(u"build"_qs), systemPath(u"build/pellora-app"_qs));
}

TEST_F(ProgramFilesTest, AnInstalledCommandFindsTheApplicationInItsInstallFolder)
{
    place(u"usr/libexec/pellora/pellora-app"_qs);
    EXPECT_EQ(applicationBesideCommandIn(u"usr/bin"_qs),
              systemPath(u"usr/libexec/pellora/pellora-app"_qs));
    // And the application its command, the other way round.
    place(u"usr/bin/pellora"_qs);
    EXPECT_EQ(ProgramFiles::companion(systemPath(u"usr/libexec/pellora/pellora-app"_qs), "pellora",
                                      "../../bin"),
              systemPath(u"usr/bin/pellora"_qs));
}

TEST_F(ProgramFilesTest, AFileThatCannotRunIsNoApplication)
{
    place(u"build/pellora-app"_qs, false);
    EXPECT_EQ(applicationBesideCommandIn(u"build"_qs), std::nullopt);
    place(u"libexec/pellora/pellora-app"_qs);
    EXPECT_EQ(applicationBesideCommandIn(u"build"_qs),
              systemPath(u"libexec/pellora/pellora-app"_qs));
    // Nor is a program in the current folder, when the program's own path is not known.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(path(u"build"_qs));
    EXPECT_EQ(ProgramFiles::companion(std::string(), "pellora-app", "."), std::nullopt);
    EXPECT_EQ(ProgramFiles::companion("pellora", "pellora-app", "."), std::nullopt);
    QDir::setCurrent(previous);
    // A folder of that name is no program either.
    QDir().mkpath(path(u"elsewhere/build/pellora-app"_qs));
    EXPECT_EQ(applicationBesideCommandIn(u"elsewhere/build"_qs), std::nullopt);
}

// The build's own programs: the command and the application lie side by side.
TEST_F(ProgramFilesTest, TheBuiltCommandAndApplicationFindEachOther)
{
    const std::optional<std::string> application = ProgramFiles::applicationOf(PELLORA_COMMAND);
    ASSERT_TRUE(application.has_value());
    EXPECT_EQ(QFileInfo(QFile::decodeName(application->c_str())).fileName().toStdString(),
              ProgramFiles::applicationName);
    EXPECT_EQ(ProgramFiles::commandOf(*application),
              QFile::encodeName(QFileInfo(QStringLiteral(PELLORA_COMMAND)).absoluteFilePath())
                  .toStdString());
}

} // namespace
} // namespace pellora
