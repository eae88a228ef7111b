#pragma once

#include "platform/foundation/Error.h"

#include <QString>

namespace pellora {

// A module of the program that could not be loaded, or that lacks the entry point asked for.
class ModuleLoadError : public Error {
public:
    ModuleLoadError(QString module, QString reason)
        : m_module(std::move(module))
        , m_reason(std::move(reason))
    {
    }

    const QString &module() const { return m_module; }
    const QString &reason() const { return m_reason; }
    // "The module “<file name>” could not be loaded: <reason>"
    QString errorDescription() const override;

    friend bool operator==(const ModuleLoadError &, const ModuleLoadError &) = default;

private:
    QString m_module;
    QString m_reason;
};

// Parts of the program that bring large libraries of their own (the text recognizer and its
// thirty-odd libraries, the telephone-number matcher and its protocol buffers, Qt Network and
// Kerberos for update checks and analytics) are built as modules (pellora_module in
// cmake/Pellora.cmake), loaded the first time they are needed: a program that never needs
// them, as the idle tray program mostly does not, never maps them.
// A module loaded stays loaded, since what it made (engines, its libraries' threads) may
// outlive any one use of it.
//
// The folder the program at programPath loads its modules from, found from the program alone
// and never searched beyond: "modules" beside it when that folder is there (a build keeps its
// modules beside its programs), else where `cmake --install` puts them relative to the
// application (<prefix>/lib/pellora for <prefix>/libexec/pellora), wherever the installed copy
// was put. A folder named in the program at build time would be searched by every copy of it,
// long after that build is gone and anyone may have made the folder again.
QString moduleFolderOf(const QString &programPath);

// The entry point `symbol` of the module file `fileName` in the running program's module
// folder (moduleFolderOf), and in no other when it is missing or fails to load. Throws
// ModuleLoadError.
void *moduleEntryPoint(const QString &fileName, const char *symbol);

template <typename Function> Function *moduleFunction(const QString &fileName, const char *symbol)
{
    return reinterpret_cast<Function *>(moduleEntryPoint(fileName, symbol));
}

} // namespace pellora
