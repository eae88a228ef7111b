#include "platform/workspace/InMemoryRunningApplications.h"
#include "platform/workspace/WindowApplicationResolver.h"
#include "platform/workspace/X11RunningApplications.h"

#include "WorkspaceTestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class WindowApplicationResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        write("org.gnome.TextEditor.desktop", "Name=Text Editor\n");
        write("firefox-esr.desktop", "Name=Firefox ESR\nStartupWMClass=firefox-esr\n");
        write("org.keepassxc.KeePassXC.desktop", "Name=KeePassXC\nStartupWMClass=keepassxc\n");
        write("xterm.desktop", "Name=XTerm\n");
    }

    void write(const QString &name, const QByteArray &keys)
    {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=x\n" + keys);
    }

    RunningApplication own()
    {
        RunningApplication current;
        current.bundleIdentifier = "qen.pellora";
        current.localizedName = "Pellora";
        current.processIdentifier = 4242;
        return current;
    }

    QTemporaryDir root;
    InstalledApplications installed{{root.path()}};
    WindowApplicationResolver resolver{installed, own()};
};

TEST_F(WindowApplicationResolverTest, WindowsAreNamedByTheDesktopEntryTheyPointTo)
{
    const struct {
        WindowIdentity identity;
        QString bundleIdentifier;
        QString name;
        QStringList linuxNames;
    } cases[] = {
        {{1, 10, "org.gnome.TextEditor", {}, "Org.gnome.TextEditor", "org.gnome.TextEditor"},
         "org.gnome.TextEditor",
         "Text Editor",
         {"org.gnome.TextEditor", "Org.gnome.TextEditor"}},
        {{2, 11, {}, {}, "firefox-esr", "Navigator"},
         "firefox-esr",
         "Firefox ESR",
         {"firefox-esr", "Navigator"}},
        {{3, 12, {}, {}, "KeePassXC", "keepassxc"},
         "org.keepassxc.KeePassXC",
         "KeePassXC",
         {"org.keepassxc.KeePassXC", "KeePassXC", "keepassxc"}},
        {{4, 13, {}, {}, "XTerm", "xterm"}, "xterm", "XTerm", {"xterm", "XTerm"}},
        {{5, 14, {}, "org.kde.unknown.desktop", "Unknown", "unknown"},
         "org.kde.unknown",
         "Unknown",
         {"org.kde.unknown", "Unknown", "unknown"}},
        {{6, 0, {}, {}, "Tool", "tool"}, "Tool", "Tool", {"Tool", "tool"}},
        {{7, 4242, {}, {}, "Pellora", "pellora"},
         "qen.pellora",
         "Pellora",
         {"qen.pellora", "Pellora", "pellora"}},
        {{8, 15, "../../etc/passwd", {}, {}, {}}, {}, {}, {}},
    };
    for (const auto &testCase : cases) {
        const RunningApplication application = resolver.resolve(testCase.identity);
        const std::string window = std::to_string(testCase.identity.window);
        EXPECT_EQ(application.bundleIdentifier, testCase.bundleIdentifier) << window;
        EXPECT_EQ(application.localizedName, testCase.name) << window;
        EXPECT_EQ(application.linuxNames, testCase.linuxNames) << window;
        EXPECT_EQ(application.window, testCase.identity.window);
        EXPECT_EQ(application.processIdentifier, testCase.identity.processIdentifier);
        EXPECT_EQ(application.applicationPath.isEmpty(),
                  !installed.withDesktopFileId(testCase.bundleIdentifier) ||
                      testCase.bundleIdentifier == "qen.pellora")
            << window;
    }
}

// LibreOffice's windows may all carry the suite's names: the part they show, from their class
// or else their title, picks its desktop entry; a window showing no part is the suite's.
TEST_F(WindowApplicationResolverTest, SuiteWindowsAreNamedByThePartTheyShow)
{
    write("libreoffice-writer.desktop",
          "Name=LibreOffice Writer\nStartupWMClass=libreoffice-writer\n");
    write("org.libreoffice.LibreOffice.calc.desktop", "Name=LibreOffice Calc\n");
    write("libreoffice-startcenter.desktop", "Name=LibreOffice\n");
    installed.refreshIfChanged();
    const struct {
        WindowIdentity identity;
        QString bundleIdentifier;
        QString name;
    } cases[] = {
        {{1,
          10,
          "org.libreoffice",
          {},
          "Soffice",
          "soffice",
          "Untitled 1 \u2014 LibreOffice Writer"},
         "libreoffice-writer",
         "LibreOffice Writer"},
        {{2, 10, {}, {}, "libreoffice-writer", "libreoffice", "Letter.odt - LibreOffice Writer"},
         "libreoffice-writer",
         "LibreOffice Writer"},
        {{3, 10, {}, {}, "libreoffice-calc", "libreoffice", "Sheet.ods"},
         "org.libreoffice.LibreOffice.calc",
         "LibreOffice Calc"},
        {{4, 10, "org.libreoffice", {}, "Soffice", "soffice", "LibreOffice"},
         "libreoffice-startcenter",
         "LibreOffice"},
        // A part without an entry of its own: the suite's entry.
        {{5, 10, {}, {}, "Soffice", "soffice", "Drawing 1 - LibreOffice Draw"},
         "libreoffice-startcenter",
         "LibreOffice"},
    };
    for (const auto &testCase : cases) {
        const RunningApplication application = resolver.resolve(testCase.identity);
        EXPECT_EQ(application.bundleIdentifier, testCase.bundleIdentifier)
            << testCase.identity.window;
        EXPECT_EQ(application.localizedName, testCase.name) << testCase.identity.window;
        EXPECT_TRUE(isSuiteWindow(testCase.identity));
    }
    EXPECT_FALSE(isSuiteWindow({6, 10, {}, {}, "firefox-esr", "Navigator", "LibreOffice Writer"}));
}

TEST_F(WindowApplicationResolverTest, PasswordManagersMatchTheBuiltInExclusionsByAnyName)
{
    // Installed under its desktop-file id, or not installed at all: the built-in identifier.
    const RunningApplication installedOne =
        resolver.resolve({1, 10, {}, {}, "KeePassXC", "keepassxc"});
    EXPECT_EQ(installedOne.exclusionIdentifier(), "org.keepassxc.KeePassXC");
    QTemporaryDir empty;
    InstalledApplications nothing({empty.path()});
    WindowApplicationResolver bare(nothing, own());
    const RunningApplication loose = bare.resolve({2, 11, {}, {}, "KeePassXC", "keepassxc"});
    EXPECT_EQ(loose.bundleIdentifier, "KeePassXC");
    EXPECT_EQ(loose.exclusionIdentifier(), "org.keepassxc.KeePassXC");
    const RunningApplication editor = resolver.resolve({3, 12, "org.gnome.TextEditor", {}, {}, {}});
    EXPECT_EQ(editor.exclusionIdentifier(), "org.gnome.TextEditor");

    const struct {
        QString identifier;
        bool names;
    } cases[] = {
        {"org.keepassxc.KeePassXC", true},
        {"org.keepassxc.KeePassXC.desktop", true},
        {"keepassxc", true},
        {"KEEPASSXC", true},
        {"org.keepassxc.keepassxc", true},
        {"com.bitwarden.desktop", false},
        {"", false},
        {"KeePass", false},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(installedOne.isNamedBy(testCase.identifier), testCase.names)
            << testCase.identifier.toStdString();
    EXPECT_FALSE(RunningApplication{}.exclusionIdentifier());
}

TEST_F(WindowApplicationResolverTest, AnApplicationInstalledLaterIsFoundAfterItsFolderChanged)
{
    EXPECT_EQ(resolver.resolve({1, 10, {}, {}, "Gimp", "gimp"}).bundleIdentifier, "Gimp");
    write("gimp.desktop", "Name=GNU Image Manipulation Program\nStartupWMClass=Gimp\n");
    test::moveFolderTimeAhead(root.path());
    EXPECT_EQ(resolver.resolve({1, 10, {}, {}, "Gimp", "gimp"}).bundleIdentifier, "gimp");
}

RunningApplication application(const QString &bundleIdentifier, qint64 processIdentifier)
{
    RunningApplication running;
    running.bundleIdentifier = bundleIdentifier;
    running.linuxNames = {bundleIdentifier};
    running.processIdentifier = processIdentifier;
    return running;
}

TEST(InMemoryRunningApplicationsTest, ActivationsAreSignalledOncePerApplication)
{
    InMemoryRunningApplications workspace;
    QSignalSpy activated(&workspace, &RunningApplications::applicationActivated);
    const RunningApplication editor = workspace.launch(application("org.gnome.TextEditor", 10));
    const RunningApplication editorDialog =
        workspace.launch(application("org.gnome.TextEditor", 10));
    const RunningApplication terminal = workspace.launch(application("org.gnome.Terminal", 11));
    EXPECT_NE(editor.window, editorDialog.window);

    workspace.bringToFront(editor);
    workspace.bringToFront(editorDialog); // another window of the same application
    workspace.bringToFront(terminal);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[0][0].value<RunningApplication>(), editor);
    EXPECT_EQ(activated[1][0].value<RunningApplication>().bundleIdentifier, "org.gnome.Terminal");
    EXPECT_EQ(workspace.frontmostApplication(), terminal);
    EXPECT_EQ(workspace.runningApplications("org.gnome.TextEditor").size(), 2);
    EXPECT_EQ(workspace.currentApplication().bundleIdentifier, "qen.pellora");
}

TEST(InMemoryRunningApplicationsTest, ActivationCanBeSlowOrFindTheApplicationGone)
{
    InMemoryRunningApplications workspace;
    const RunningApplication editor = workspace.launch(application("org.gnome.TextEditor", 10));
    workspace.activatesImmediately = false;
    EXPECT_TRUE(workspace.activate(editor));
    EXPECT_FALSE(workspace.isActiveAndFrontmost(editor));
    workspace.bringToFront(editor);
    EXPECT_TRUE(workspace.isActiveAndFrontmost(editor));
    EXPECT_EQ(workspace.frontmostChecks, 2);

    workspace.terminate(editor);
    EXPECT_TRUE(workspace.isTerminated(editor));
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_FALSE(workspace.activate(editor));
    EXPECT_EQ(workspace.activationRequests.size(), 2);
}

TEST(X11RunningApplicationsTest, WithoutAnXServerEveryAnswerIsEmpty)
{
    X11RunningApplications workspace(QStringLiteral("qen.pellora"), {}, ":98765");
    EXPECT_FALSE(workspace.isConnected());
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
    const RunningApplication editor = application("org.gnome.TextEditor", 10);
    EXPECT_FALSE(workspace.activate(editor));
    EXPECT_FALSE(workspace.isActiveAndFrontmost(editor));
    EXPECT_TRUE(workspace.isTerminated(editor));
    EXPECT_EQ(workspace.currentApplication().bundleIdentifier, "qen.pellora");
    EXPECT_EQ(workspace.currentApplication().processIdentifier, QCoreApplication::applicationPid());
}

} // namespace
} // namespace pellora
