#include "platform/workspace/DesktopFileId.h"

namespace pellora {

QString DesktopFileId::withoutSuffix(const QString &name)
{
    static const QString suffix = QStringLiteral(".desktop");
    return name.endsWith(suffix, Qt::CaseInsensitive) ? name.chopped(suffix.size()) : name;
}

QString DesktopFileId::ofFile(const QDir &applicationsFolder, const QString &filePath)
{
    return withoutSuffix(applicationsFolder.relativeFilePath(filePath)).replace(u'/', u'-');
}

} // namespace pellora
