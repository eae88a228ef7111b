#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/WindowApplicationResolver.h"

#include "WorkspaceTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pellora {
namespace {

QByteArray entry(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/false\n" + extra;
}

// A user and a system applications folder in a temporary XDG tree.
class InstalledApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("home/applications"));
        ASSERT_TRUE(QDir(root.path()).mkpath("system/applications"));
    }

    QString folder(const char *data) const
    {
        return root.filePath(QString(data) + "/applications");
    }

    QString write(const QString &path, const QByteArray &contents)
    {
        return test::writeFile(path, contents);
    }

    QTemporaryDir root;
    InstalledApplications installed{
        {root.filePath("home/applications"), root.filePath("system/applications")}};
};

TEST_F(InstalledApplicationsTest, TheFirstFolderWinsAndHiddenEntriesDeleteTheirId)
{
    const QString mine = write(folder("home") + "/org.example.Editor.desktop", entry("Mine"));
    write(folder("system") + "/org.example.Editor.desktop", entry("System"));
    write(folder("home") + "/gone.desktop", entry("Gone", "Hidden=true\n"));
    write(folder("system") + "/gone.desktop", entry("Still here"));
    write(folder("system") + "/kde/konsole.desktop", entry("Konsole", "StartupWMClass=konsole\n"));
    write(folder("system") + "/notes.txt", "not an entry");

    QStringList ids;
    for (const InstalledApplication &application : installed.all())
        ids.append(application.desktopFileId);
    EXPECT_EQ(ids, (QStringList{"kde-konsole", "org.example.Editor"}));

    const std::optional<InstalledApplication> editor =
        installed.withDesktopFileId("org.example.editor.desktop");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->path, mine);
    EXPECT_EQ(editor->entry.name, "Mine");
    EXPECT_FALSE(installed.withDesktopFileId("gone"));
    ASSERT_TRUE(installed.withStartupWmClass("Konsole"));
    EXPECT_EQ(installed.withStartupWmClass("konsole")->desktopFileId, "kde-konsole");
    EXPECT_FALSE(installed.withStartupWmClass(""));
}

TEST_F(InstalledApplicationsTest, NewEntriesAreFoundOnceTheFolderChanged)
{
    write(folder("system") + "/a.desktop", entry("A"));
    EXPECT_EQ(installed.all().size(), 1);
    EXPECT_FALSE(installed.refreshIfChanged());
    write(folder("system") + "/b.desktop", entry("B"));
    test::moveFolderTimeAhead(folder("system"));
    EXPECT_TRUE(installed.refreshIfChanged());
    EXPECT_TRUE(installed.withDesktopFileId("b"));
}

TEST_F(InstalledApplicationsTest, TheChooserListsMenuEntriesByLocalizedName)
{
    write(folder("system") + "/zeta.desktop", entry("Zeta"));
    write(folder("system") + "/alpha.desktop", entry("Omega", "Name[de]=Alpha\n"));
    write(folder("system") + "/helper.desktop", entry("Helper", "NoDisplay=true\n"));
    if (!QLocale().name().startsWith("de"))
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InstalledApplications german({folder("system")});
    QStringList names;
    for (const InstalledApplication &application : german.forChooser())
        names.append(application.entry.localizedName);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(names, (QStringList{"Alpha", "Zeta"}));
}

TEST_F(InstalledApplicationsTest, AChosenFileIsReadAsBoundedUntrustedText)
{
    const QString chosen = write(folder("system") + "/sub/org.keepassxc.KeePassXC.desktop",
                                 entry("KeePassXC\x07 \\tTab", "Icon=keepassxc\n"
                                                               "StartupWMClass=keepassxc\n"));
    const std::optional<InstalledApplication> application = installed.readChosenFile(chosen);
    ASSERT_TRUE(application);
    EXPECT_EQ(application->desktopFileId, "sub-org.keepassxc.KeePassXC");
    EXPECT_EQ(application->path, chosen);
    EXPECT_EQ(application->entry.name, "KeePassXC Tab"); // control characters dropped
    EXPECT_EQ(application->entry.icon, "keepassxc");
    EXPECT_EQ(application->entry.startupWmClass, "keepassxc");

    const QString outside =
        write(root.filePath("Downloads/tool.desktop"), entry(QByteArray(5000, 'n')));
    ASSERT_TRUE(installed.readChosenFile(outside));
    EXPECT_EQ(installed.readChosenFile(outside)->desktopFileId, "tool");
    EXPECT_EQ(installed.readChosenFile(outside)->entry.name.size(),
              DesktopEntry::maximumValueLength);

    // A link into the applications folder counts by where it points.
    const QString link = root.filePath("Downloads/link.desktop");
    ASSERT_TRUE(QFile::link(chosen, link));
    EXPECT_TRUE(installed.readChosenFile(link));
}

TEST_F(InstalledApplicationsTest, OnlySmallRegularFilesAreRead)
{
    const QString fifo = root.filePath("pipe.desktop");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge =
        write(root.filePath("huge.desktop"), entry("Huge") + QByteArray(100 * 1024, '#'));
    const QString linkToHuge = root.filePath("huge-link.desktop");
    ASSERT_TRUE(QFile::link(huge, linkToHuge));
    const QString linkToDevice = root.filePath("zero.desktop");
    ASSERT_TRUE(QFile::link("/dev/zero", linkToDevice));
    const QString noName = write(root.filePath("noname.desktop"), "[Desktop Entry]\nIcon=x\n");
    const QString notDesktop = write(root.filePath("app.txt"), entry("Text"));

    // Each returns at once: a FIFO with no writer must not hang the reader.
    for (const QString &path : {fifo, huge, linkToHuge, linkToDevice, noName, notDesktop,
                                root.filePath("missing.desktop"), root.path()})
        EXPECT_FALSE(installed.readChosenFile(path)) << path.toStdString();
}

TEST(DesktopEntryTest, NamesInTheReadersLanguageAndSwitches)
{
    const QByteArray contents = "[Desktop Entry]\nName=Files\nName[de]=Dateien\n"
                                "Name[de_CH]=Dateie\nHidden=true\nNoDisplay=false\n";
    const struct {
        const char *locale;
        const char *name;
    } cases[] = {{"de_CH", "Dateie"}, {"de_AT", "Dateien"}, {"de_DE.UTF-8", "Dateien"},
                 {"fr_FR", "Files"},  {"C", "Files"},       {"", "Files"}};
    for (const auto &testCase : cases) {
        const std::optional<DesktopEntry> parsed = DesktopEntry::parse(contents, testCase.locale);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->localizedName, testCase.name) << testCase.locale;
        EXPECT_EQ(parsed->name, "Files");
        EXPECT_TRUE(parsed->hidden);
        EXPECT_FALSE(parsed->noDisplay);
    }
}

} // namespace
} // namespace pellora
