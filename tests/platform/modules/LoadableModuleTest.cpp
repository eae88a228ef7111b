#include "platform/modules/LoadableModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace pellora {
namespace {

const QString engineModule = u"pellora_tesseract_engine.so"_qs;
const char engineEntryPoint[] = "pelloraMakeTesseractEngine";

TEST(LoadableModuleTest, FindsEntryPointsAndSaysWhyItCannot)
{
    const QString module = engineModule;
    EXPECT_NE(moduleEntryPoint(module, engineEntryPoint), nullptr);

    const struct {
        QString fileName;
        const char *symbol;
        ModuleLoadError error;
    } failures[] = {
        {u"pellora_no_such_module.so"_qs, "anything",
         ModuleLoadError(u"pellora_no_such_module.so"_qs, u"it was not found"_qs)},
        {module, "noSuchEntryPoint",
         ModuleLoadError(module, u"it has no entry point noSuchEntryPoint"_qs)},
    };
    for (const auto &failure : failures) {
        try {
            moduleEntryPoint(failure.fileName, failure.symbol);
            ADD_FAILURE() << failure.symbol << " was found";
        } catch (const ModuleLoadError &error) {
            EXPECT_EQ(error, failure.error);
        }
    }
    EXPECT_EQ(ModuleLoadError(module, u"it was not found"_qs).errorDescription(),
              u"The module “pellora_tesseract_engine.so” could not be loaded: it was not found"_qs);
}

// A copy of a program in a folder of the test's own, with the module (or a damaged file of its
// name) where a layout puts it: what the program makes of it.
class ModuleFolderTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return root.filePath(relative); }

    void place(const QString &relative, const QString &source) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        ASSERT_TRUE(QFile::copy(source, path(relative))) << relative.toStdString();
        QFile::setPermissions(path(relative),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Where `cmake --install` into prefix puts the engine's module.
    static QString installedModule(const QString &prefix)
    {
        return QDir::cleanPath(prefix + u"/libexec/pellora/"_qs +
                               QStringLiteral(PELLORA_MODULES_FROM_APPLICATION) + u'/' +
                               engineModule);
    }

    void placeDamaged(const QString &relative) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a module");
    }

    // What the program at `relative` says of the engine's entry point.
    std::string outcome(const QString &relative) const
    {
        QProcess probe;
        probe.start(path(relative), {engineModule, QString::fromLatin1(engineEntryPoint)});
        if (!probe.waitForFinished(30'000))
            return "did not end";
        return probe.readAllStandardOutput().trimmed().toStdString();
    }

    QTemporaryDir root;
};

TEST_F(ModuleFolderTest, AProgramLoadsOnlyFromTheFolderItsOwnPlaceNames)
{
    const QString probe = QStringLiteral(PELLORA_MODULE_PROBE);
    const QString module = QStringLiteral(PELLORA_BUILT_MODULE);
    // An installed copy, wherever its prefix was put.
    place(u"installed/libexec/pellora/pellora-app"_qs, probe);
    place(installedModule(u"installed"_qs), module);
    EXPECT_EQ(outcome(u"installed/libexec/pellora/pellora-app"_qs), "found");
    // A build, whose modules lie beside its programs.
    place(u"build/app/pellora-app"_qs, probe);
    place(u"build/app/modules/"_qs + engineModule, module);
    EXPECT_EQ(outcome(u"build/app/pellora-app"_qs), "found");

    // A copy with neither never reaches the build it came from.
    place(u"elsewhere/pellora-app"_qs, probe);
    EXPECT_EQ(outcome(u"elsewhere/pellora-app"_qs), "it was not found");
    // A module that fails to load is not looked for anywhere else.
    place(u"damaged/libexec/pellora/pellora-app"_qs, probe);
    placeDamaged(installedModule(u"damaged"_qs));
    const std::string damaged = outcome(u"damaged/libexec/pellora/pellora-app"_qs);
    EXPECT_NE(damaged.find(path(installedModule(u"damaged"_qs)).toStdString()), std::string::npos)
        << damaged;
}

} // namespace
} // namespace pellora
