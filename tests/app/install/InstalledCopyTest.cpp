// The copy `cmake --install` makes of this build, under a prefix other than the one configured
// (`--prefix`): every program and module it puts there is stripped of its debug information and
// symbols, and a program in the application's folder loads the modules installed beside it.
#include "InstallRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::contentsOf;
using test::Finished;
using test::runToTheEnd;

TEST(InstalledCopyTest, AnInstallUnderAnyPrefixIsStrippedAndLoadsItsOwnModules)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder name that the files naming the command must quote.
    const QDir prefix(folder.filePath(u"Pellora copy"_qs));
    const Finished install = runToTheEnd(
        QStringLiteral(PELLORA_CMAKE),
        {u"--install"_qs, QStringLiteral(PELLORA_BUILD_DIR), u"--prefix"_qs, prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();

    // The session bus starts this copy's command for a call while Pellora does not run; a bus
    // that systemd runs asks systemd for the unit, which runs the same command.
    const QString command = prefix.filePath(u"bin/pellora"_qs);
    EXPECT_EQ(contentsOf(prefix.filePath(u"share/dbus-1/services/qen.pellora.service"_qs)),
              u"[D-BUS Service]\nName=qen.pellora\nExec='%1'\n"
              u"SystemdService=qen.pellora.service\n"_qs.arg(command));
    const QString unit = contentsOf(prefix.filePath(u"share/systemd/user/qen.pellora.service"_qs));
    EXPECT_TRUE(unit.contains(u"\nType=dbus\nBusName=qen.pellora\nExecStart=\"%1\"\n"_qs
                                  .arg(command)))
        << unit.toStdString();

    const QString application = prefix.filePath(u"libexec/pellora"_qs);
    const QString modules =
        QDir::cleanPath(application + u'/' + QStringLiteral(PELLORA_MODULES_FROM_APPLICATION));
    for (const QString &file :
         {prefix.filePath(u"bin/pellora"_qs), application + u"/pellora-app"_qs,
          modules + u"/pellora_tesseract_engine.so"_qs, modules + u"/pellora_phone_numbers.so"_qs,
          modules + u"/pellora_qt_network.so"_qs}) {
        SCOPED_TRACE(file.toStdString());
        const Finished sections =
            runToTheEnd(u"readelf"_qs, {u"--section-headers"_qs, u"--wide"_qs, file});
        ASSERT_EQ(sections.exitCode, 0) << sections.err.toStdString();
        EXPECT_FALSE(sections.out.contains(u" .debug_info "_qs));
        EXPECT_FALSE(sections.out.contains(u" .symtab "_qs));
    }

    const QString probe = application + u"/pellora-module-probe"_qs;
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_MODULE_PROBE), probe));
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QStringList &entryPoint :
         {QStringList{u"pellora_tesseract_engine.so"_qs, u"pelloraMakeTesseractEngine"_qs},
          QStringList{u"pellora_qt_network.so"_qs, u"pelloraMakeUpdateFeedTransport"_qs}}) {
        SCOPED_TRACE(entryPoint.join(u' ').toStdString());
        EXPECT_EQ(runToTheEnd(probe, entryPoint).out.trimmed(), u"found"_qs);
    }
}

} // namespace
} // namespace pellora
