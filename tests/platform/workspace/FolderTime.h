#pragma once

#include <QFile>
#include <QString>
#include <chrono>
#include <filesystem>

namespace pellora::test {

// Moves a folder's modification time seconds ahead: a change within the same second is not
// always visible in it.
inline void moveFolderTimeAhead(const QString &folder)
{
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(5));
}

} // namespace pellora::test
