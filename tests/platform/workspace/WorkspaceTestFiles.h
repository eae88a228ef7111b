#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace pellora::test {

// Writes the file, creating its folders; returns its absolute path.
inline QString writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
    return QFileInfo(path).absoluteFilePath();
}

// Moves a folder's modification time seconds ahead: a change within the same second is not
// always visible in it.
inline void moveFolderTimeAhead(const QString &folder)
{
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(5));
}

} // namespace pellora::test
