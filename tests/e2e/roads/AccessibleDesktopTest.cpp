// The real application on a desktop whose accessibility bus is on, with typed keywords on and
// real programs open (Mousepad, LibreOffice Writer on GTK 3, Chromium with its pages on the
// bus): the picker's search keeps up with quick typing, a query and Return paste once into the
// window that was in front, and keywords expand in each program, before words typed on at once,
// but never in a password field.
// The app's own widgets are on the bus too, served by its main thread.
#include "e2e/support/AccessibleApplication.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/DesktopProgram.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pellora {
namespace {

using e2e::DesktopProgram;
using test::processEventsUntil;
using test::xdotool;

const QString snippetText = u"Kind regards"_qs;

// LibreOffice with a profile of its own that shows no tip at its first start.
QString writeWriterProfile(const QString &folder)
{
    QDir().mkpath(folder + u"/user"_qs);
    QFile settings(folder + u"/user/registrymodifications.xcu"_qs);
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
  xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)");
    }
    return u"-env:UserInstallation=file://"_qs + folder;
}

class AccessibleDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(programs.isValid());
        ASSERT_TRUE(accessibility.isOn()) << "the accessibility bus cannot be switched on";
        ASSERT_TRUE(app.setSetting(u"features.snippetExpansionEnabled"_qs,
                                   DefaultsValue::boolean(true)));
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.runIntent(
            {u"create"_qs, snippetText, u"--snippet"_qs, u"--keyword"_qs, u"zsig"_qs}));
    }

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment environment = app.environment();
        // LibreOffice on GTK 3, as a GNOME or Xfce desktop runs it.
        environment.insert(u"SAL_USE_VCLPLUGIN"_qs, u"gtk3"_qs);
        return environment;
    }

    std::unique_ptr<DesktopProgram> mousepad()
    {
        return std::make_unique<DesktopProgram>(u"mousepad"_qs, QStringList{u"--disable-server"_qs},
                                                u"Mousepad$"_qs, programEnvironment());
    }

    std::unique_ptr<DesktopProgram> writer()
    {
        return std::make_unique<DesktopProgram>(
            u"soffice"_qs,
            QStringList{writeWriterProfile(programs.filePath(u"writer"_qs)), u"--writer"_qs,
                        u"--norestore"_qs, u"--nologo"_qs},
            u"LibreOffice Writer$"_qs, programEnvironment());
    }

    // A page with an ordinary field, which has the focus, and a password field after it.
    std::unique_ptr<DesktopProgram> chromium()
    {
        QStringList arguments{u"--force-renderer-accessibility"_qs,
                              u"--user-data-dir="_qs + programs.filePath(u"chromium"_qs),
                              u"--no-first-run"_qs,
                              u"--no-default-browser-check"_qs,
                              u"--password-store=basic"_qs,
                              u"--disable-gpu"_qs,
                              u"data:text/html,<title>Form</title><input autofocus>"
                              u"<input type=password>"_qs};
        // Its sandbox refuses to run as root (a CI machine's user).
        if (::geteuid() == 0)
            arguments.prepend(u"--no-sandbox"_qs);
        return std::make_unique<DesktopProgram>(u"chromium"_qs, arguments, u"^Form - Chromium$"_qs,
                                                programEnvironment());
    }

    // Types `before`, the keyword and its ending into the program in front, whose field held
    // `held`, and waits until the field holds them with the snippet in the keyword's place.
    ::testing::AssertionResult keywordExpands(DesktopProgram &program, const QString &before,
                                              const QString &held = {})
    {
        if (::testing::AssertionResult typed = xdotool({u"type"_qs, before + u"zsig "_qs}); !typed)
            return typed;
        return program.waitForText(held + before + snippetText);
    }

    // The same, with more words typed on at once after the keyword's ending, a key every
    // `delay` milliseconds as a typist goes on: they follow the snippet, in their order.
    ::testing::AssertionResult keywordExpandsWithTypingOn(DesktopProgram &program, int delay,
                                                          const QString &held)
    {
        const QString after = u"and on"_qs;
        if (::testing::AssertionResult typed =
                xdotool({u"type"_qs, u"--delay"_qs, QString::number(delay), u" zsig "_qs + after});
            !typed)
            return typed;
        return program.waitForText(held + u" "_qs + snippetText + after);
    }

    e2e::AccessibilityBusSwitch accessibility;
    QTemporaryDir programs;
    e2e::AppUnderTest app;
};

TEST_F(AccessibleDesktopTest, ThePickerKeepsUpWithQuickTypingAndPastesOnceWhereTheUserWas)
{
    for (int note = 0; note < 12; ++note)
        ASSERT_TRUE(app.runIntent({u"create"_qs, u"note number %1"_qs.arg(note)}));
    const QString wanted = u"quarterly report draft seven"_qs;
    ASSERT_TRUE(app.runIntent({u"create"_qs, wanted}));
    // A browser open behind, whose pages answer on the bus in their own time.
    const std::unique_ptr<DesktopProgram> browser = chromium();
    ASSERT_TRUE(browser->start());
    const std::unique_ptr<DesktopProgram> editor = mousepad();
    ASSERT_TRUE(editor->start());
    ASSERT_TRUE(keywordExpands(*editor, {})) << "keywords are on and heard";
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
    ASSERT_TRUE(editor->waitForText({}));
    // Found now, so that watching for the paste reads one field rather than walking the
    // editor's elements at each look (which a busy machine makes slower than the paste).
    const std::optional<AccessibleRef> field = editor->focusedField();
    ASSERT_TRUE(field);

    ASSERT_TRUE(e2e::openPickerWithShortcut());
    e2e::AccessibleApplication picker(app.processId());
    std::optional<AccessibleRef> search;
    ASSERT_TRUE(processEventsUntil([&] { return (search = picker.findFocused()).has_value(); }))
        << picker.describeShowingElements();

    // Twenty keys, 50 ms apart; the last one on its own, so that its moment is known.
    const QString query = u"quarterly report dra"_qs;
    ASSERT_TRUE(xdotool({u"type"_qs, u"--delay"_qs, u"50"_qs, query.chopped(1)}));
    ASSERT_TRUE(xdotool({u"type"_qs, query.right(1)}));
    QElapsedTimer sinceTheLastKey;
    sinceTheLastKey.start();
    ASSERT_TRUE(processEventsUntil([&] { return picker.text(*search) == query; }, 10))
        << picker.text(*search).value_or(u"(none)"_qs).toStdString();
    EXPECT_LE(sinceTheLastKey.elapsed(), 50) << "the search field trails the typing";

    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    ASSERT_TRUE(processEventsUntil(
        [&] { return editor->textOf(*field).value_or(QString()).contains(wanted); }, 10))
        << editor->textOf(*field).value_or(u"(none)"_qs).toStdString();
    EXPECT_LE(sinceReturn.elapsed(), 100) << "the paste comes late";
    // A key typed after it lands after it: the paste came once, into the editor.
    ASSERT_TRUE(xdotool({u"type"_qs, u"!"_qs}));
    EXPECT_TRUE(editor->waitForText(wanted + u"!"_qs));
    EXPECT_FALSE(e2e::pickerIsShown());
}

// A key typed on right after Return in the picker lands after the paste in Mousepad, whether
// it comes while the picker still has the keyboard or once Mousepad has it back.
TEST_F(AccessibleDesktopTest, AKeyTypedRightAfterReturnInThePickerFollowsThePaste)
{
    const QString wanted = u"quarterly report"_qs;
    ASSERT_TRUE(app.runIntent({u"create"_qs, wanted}));
    const std::unique_ptr<DesktopProgram> editor = mousepad();
    ASSERT_TRUE(editor->start());
    QString expected;
    for (const int milliseconds : {20, 150, 400}) {
        SCOPED_TRACE(milliseconds);
        ASSERT_TRUE(e2e::openPickerWithShortcut());
        ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs, u"sleep"_qs,
                             QString::number(milliseconds / 1000.0), u"type"_qs, u"x"_qs}));
        expected += wanted + u"x"_qs;
        EXPECT_TRUE(editor->waitForText(expected));
        // The next try starts from what is there.
        expected = editor->focusedText().value_or(expected);
    }
}

TEST_F(AccessibleDesktopTest, KeywordsExpandInRealProgramsButNeverInAPasswordField)
{
    const std::unique_ptr<DesktopProgram> editor = mousepad();
    ASSERT_TRUE(editor->start());
    EXPECT_TRUE(keywordExpands(*editor, u"Dear "_qs)) << "Mousepad";
    EXPECT_TRUE(keywordExpandsWithTypingOn(*editor, 40, u"Dear "_qs + snippetText)) << "Mousepad";

    const std::unique_ptr<DesktopProgram> document = writer();
    ASSERT_TRUE(document->start());
    EXPECT_TRUE(keywordExpands(*document, u"Dear "_qs)) << "LibreOffice Writer";
    EXPECT_TRUE(keywordExpandsWithTypingOn(*document, 80, u"Dear "_qs + snippetText))
        << "LibreOffice Writer";

    const std::unique_ptr<DesktopProgram> browser = chromium();
    ASSERT_TRUE(browser->start());
    EXPECT_TRUE(keywordExpands(*browser, u"Dear "_qs)) << "Chromium";
    EXPECT_TRUE(keywordExpandsWithTypingOn(*browser, 40, u"Dear "_qs + snippetText))
        << "Chromium";

    ASSERT_TRUE(xdotool({u"key"_qs, u"Tab"_qs}));
    ASSERT_TRUE(browser->waitForFocusedRole(u"password text"_qs));
    ASSERT_TRUE(xdotool({u"type"_qs, u"zsig "_qs}));
    // Back in the ordinary field a keyword expands: the one typed in the password field was
    // judged before it.
    ASSERT_TRUE(xdotool({u"key"_qs, u"shift+Tab"_qs}));
    ASSERT_TRUE(browser->waitForFocusedRole(u"entry"_qs));
    ASSERT_TRUE(xdotool({u"key"_qs, u"End"_qs}));
    EXPECT_TRUE(keywordExpands(*browser, u" "_qs,
                               u"Dear "_qs + snippetText + u" "_qs + snippetText + u"and on"_qs));
    ASSERT_TRUE(xdotool({u"key"_qs, u"Tab"_qs}));
    ASSERT_TRUE(browser->waitForFocusedRole(u"password text"_qs));
    const std::optional<QString> password = browser->focusedText();
    ASSERT_TRUE(password);
    EXPECT_EQ(password->size(), 5) << "the password field keeps what was typed";
}

} // namespace
} // namespace pellora
