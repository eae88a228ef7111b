#include "platform/workspace/ApplicationAliases.h"
#include "platform/workspace/DesktopEntry.h"
#include "platform/workspace/XdgWorkspace.h"

#include "WorkspaceTestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {

namespace {

// Two XDG data folders, the user's first, each with an applications folder.
class XdgWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *data : {"home", "system"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString(data) + "/applications"));
    }

    QString applications(const char *data) const
    {
        return root.filePath(QString(data) + "/applications");
    }

    QString write(const QString &path, const QByteArray &contents)
    {
        return test::writeFile(path, contents);
    }

    QString writePng(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    XdgWorkspace workspace() const
    {
        return XdgWorkspace({applications("home"), applications("system")});
    }

    QTemporaryDir root;
};

TEST_F(XdgWorkspaceTest, ApplicationsAreFoundByDesktopFileIdInFolderOrder)
{
    const QString user =
        write(applications("home") + "/org.gnome.gedit.desktop", "[Desktop Entry]\n");
    write(applications("system") + "/org.gnome.gedit.desktop", "[Desktop Entry]\n");
    const QString nested =
        write(applications("system") + "/kde/org.kde.kate.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(workspace().applicationPath("org.gnome.gedit"), user);
    EXPECT_EQ(workspace().applicationPath("kde-org.kde.kate"), nested);
    EXPECT_FALSE(workspace().applicationPath("org.kde.kate"));
    EXPECT_FALSE(workspace().applicationPath("org.gnome.Missing"));
    EXPECT_FALSE(workspace().applicationPath(""));
    EXPECT_FALSE(workspace().applicationPath("../system/applications/org.gnome.gedit"));
}

TEST_F(XdgWorkspaceTest, BuiltInIdentifiersFindTheLinuxDesktopEntries)
{
    const QString keepassxc = write(applications("system") + "/org.keepassxc.KeePassXC.desktop",
                                    "[Desktop Entry]\nName=KeePassXC\n");
    EXPECT_EQ(workspace().applicationPath("org.keepassxc.keepassxc"), keepassxc);
    EXPECT_FALSE(workspace().applicationPath("com.dashlane.Dashlane"));
}

TEST_F(XdgWorkspaceTest, ApplicationsAreNamedByTheirDesktopEntry)
{
    const QString named = write(applications("system") + "/org.example.Notes.desktop",
                                "[Desktop Entry]\nName=Notes\n");
    const QString unnamed = write(applications("system") + "/unnamed.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(workspace().applicationName(named), "Notes");
    EXPECT_FALSE(workspace().applicationName(unnamed));
    EXPECT_FALSE(workspace().applicationName(applications("system") + "/gone.desktop"));
}

TEST_F(XdgWorkspaceTest, IconsComeFromTheDesktopEntry)
{
    const QString picture = writePng(root.filePath("icons/editor.png"));
    writePng(root.filePath("system/pixmaps/legacy-tool.png"));
    const QString withPath = write(applications("system") + "/editor.desktop",
                                   "[Desktop Entry]\nIcon=" + picture.toUtf8() + "\n");
    const QString withPixmap =
        write(applications("system") + "/legacy.desktop", "[Desktop Entry]\nIcon=legacy-tool\n");
    const QString withoutIcon =
        write(applications("system") + "/bare.desktop", "[Desktop Entry]\nName=Bare\n");
    const QString unknownIcon = write(applications("system") + "/odd.desktop",
                                      "[Desktop Entry]\nIcon=no-such-icon-anywhere-4711\n");
    for (const QString &path : {withPath, withPixmap}) {
        const std::optional<QIcon> icon = workspace().iconForFile(path);
        ASSERT_TRUE(icon) << path.toStdString();
        EXPECT_FALSE(icon->pixmap(16).isNull()) << path.toStdString();
    }
    for (const QString &path : {withoutIcon, unknownIcon, applications("system") + "/gone.desktop"})
        EXPECT_FALSE(workspace().iconForFile(path)) << path.toStdString();
}

TEST(DesktopEntryTest, ReadsTheMainGroupOnly)
{
    const std::optional<DesktopEntry> entry =
        DesktopEntry::parse("# comment\n[Desktop Entry]\nName=Key\\sPass\nName[de]=Schlüssel\n"
                            "Icon = keepassxc \n[Desktop Action new]\nName=New\nIcon=other\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("Key Pass"));
    EXPECT_EQ(entry->icon, QStringLiteral("keepassxc"));
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action new]\nName=New\n"));

    QTemporaryDir folder;
    const QString huge = folder.filePath("huge.desktop");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nName=Huge\n" + QByteArray(100 * 1024, '#'));
    file.close();
    EXPECT_FALSE(DesktopEntry::read(huge));
    EXPECT_FALSE(DesktopEntry::read(folder.filePath("missing.desktop")));
}

// Desktop-file ids, window classes and the identifiers that lists of earlier versions hold.
TEST(ApplicationAliasesTest, LinuxNamesOfPasswordManagersMapToTheBuiltInIdentifiers)
{
    const struct {
        QString linuxName;
        std::optional<QString> identifier;
    } cases[] = {
        {"org.keepassxc.KeePassXC.desktop", "org.keepassxc.KeePassXC"},
        {"keepassxc", "org.keepassxc.KeePassXC"},
        {"KeePassXC", "org.keepassxc.KeePassXC"},
        {"org.keepassxc.keepassxc", "org.keepassxc.KeePassXC"},
        {"1Password", "1password"},
        {"com.agilebits.onepassword7", "1password"},
        {"Bitwarden", "bitwarden"},
        {"com.bitwarden.desktop", "bitwarden"}, // an id ending in ".desktop"
        {"com.bitwarden.desktop.desktop", "bitwarden"},
        {"Proton Pass", "proton-pass"},
        {"me.proton.Pass", "proton-pass"},
        {"Enpass", "enpass"},
        {"KeePass2", "keepass2"},
        {"org.gnome.World.Secrets", "org.gnome.World.Secrets"},
        {"seahorse", "org.gnome.seahorse.Application"},
        {"com.apple.keychainaccess", "org.gnome.seahorse.Application"},
        {"kwalletmanager5", "org.kde.kwalletmanager5"},
        {"org.gnome.gedit", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(ApplicationAliases::builtInIdentifier(testCase.linuxName), testCase.identifier)
            << testCase.linuxName.toStdString();
    }
    EXPECT_EQ(ApplicationAliases::bundleIdentifierFor({"org.gnome.gedit.desktop", "keepassxc"}),
              QStringLiteral("org.keepassxc.KeePassXC"));
    EXPECT_EQ(ApplicationAliases::bundleIdentifierFor({"", "org.gnome.gedit.desktop", "gedit"}),
              QStringLiteral("org.gnome.gedit"));
    EXPECT_FALSE(ApplicationAliases::bundleIdentifierFor({" ", ""}));
    EXPECT_TRUE(
        ApplicationAliases::sameApplication("org.keepassxc.KeePassXC", "org.keepassxc.keepassxc"));
    EXPECT_TRUE(ApplicationAliases::sameApplication("org.gnome.gedit", "org.gnome.gedit"));
    EXPECT_FALSE(ApplicationAliases::sameApplication("org.gnome.gedit", "org.gnome.Gedit"));
    EXPECT_FALSE(ApplicationAliases::sameApplication("org.keepassxc.KeePassXC", "bitwarden"));
    EXPECT_EQ(ApplicationAliases::desktopFileIds("org.keepassxc.keepassxc").first(),
              QStringLiteral("org.keepassxc.KeePassXC"));
    EXPECT_EQ(ApplicationAliases::desktopFileIds("com.apple.keychainaccess"),
              (QStringList{"org.gnome.seahorse.Application", "seahorse"}));
}

} // namespace

} // namespace pellora
