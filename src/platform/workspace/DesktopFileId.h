#pragma once

#include <QDir>
#include <QString>

namespace pellora::DesktopFileId {

// The name without a ".desktop" ending (in any letter case).
QString withoutSuffix(const QString &name);

// The desktop-file id of a .desktop file below an applications folder: its path below the
// folder with "/" turned into "-", without ".desktop".
QString ofFile(const QDir &applicationsFolder, const QString &filePath);

} // namespace pellora::DesktopFileId
