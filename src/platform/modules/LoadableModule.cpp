#include "platform/modules/LoadableModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

// PELLORA_MODULES_FOLDER_FROM_PROGRAM: where `cmake --install` puts the modules, relative to
// the folder it puts the application in (src/platform/modules/CMakeLists.txt).

namespace pellora {

QString ModuleLoadError::errorDescription() const
{
    return u"The module “%1” could not be loaded: %2"_qs.arg(m_module, m_reason);
}

QString moduleFolderOf(const QString &programPath)
{
    const QDir programFolder = QFileInfo(programPath).dir();
    const QString built = programFolder.filePath(QStringLiteral("modules"));
    if (QFileInfo(built).isDir())
        return built;
    return QDir::cleanPath(
        programFolder.filePath(QStringLiteral(PELLORA_MODULES_FOLDER_FROM_PROGRAM)));
}

void *moduleEntryPoint(const QString &fileName, const char *symbol)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString path = program.isEmpty() ? QString() : moduleFolderOf(program) + u'/' + fileName;
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw ModuleLoadError(fileName, u"it was not found"_qs);
    // Loaded once; dlopen of a loaded module only counts one more user of it.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw ModuleLoadError(fileName, QString::fromLocal8Bit(::dlerror()));
    if (void *entryPoint = ::dlsym(handle, symbol))
        return entryPoint;
    throw ModuleLoadError(fileName, u"it has no entry point %1"_qs.arg(QLatin1StringView(symbol)));
}

} // namespace pellora
