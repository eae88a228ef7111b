#include "platform/modules/LoadableModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace pellora {

namespace {

QString runningProgram()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QStringList moduleFolders()
{
    const QString built = QStringLiteral(PELLORA_BUILD_MODULES_DIR);
    const QString installed = QStringLiteral(PELLORA_INSTALLED_MODULES_DIR);
    const QString prefix = QDir::cleanPath(QStringLiteral(PELLORA_INSTALL_PREFIX)) + u'/';
    if (runningProgram().startsWith(prefix))
        return {installed, built};
    return {built, installed};
}

} // namespace

QString ModuleLoadError::errorDescription() const
{
    return u"The module “%1” could not be loaded: %2"_qs.arg(m_module, m_reason);
}

void *moduleEntryPoint(const QString &fileName, const char *symbol)
{
    QString problem = u"it was not found"_qs;
    for (const QString &folder : moduleFolders()) {
        const QString path = folder + u'/' + fileName;
        if (!QFileInfo::exists(path))
            continue;
        // Loaded once; dlopen of a loaded module only counts one more user of it.
        void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            problem = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        if (void *entryPoint = ::dlsym(handle, symbol))
            return entryPoint;
        problem = u"it has no entry point %1"_qs.arg(QLatin1StringView(symbol));
    }
    throw ModuleLoadError(fileName, problem);
}

} // namespace pellora
