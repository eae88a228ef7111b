// The real application on a desktop whose accessibility bus is on, with typed keywords on and
// real programs open (Mousepad, LibreOffice Writer on GTK 3, Chromium with its pages on the
// bus): the picker's search keeps up with quick typing, a query and Return paste once into the
// window that was in front, and keywords expand in each program (in Mousepad before words typed
// on at once; elsewhere such words may come before the field is seen to have taken the keyword,
// which then stays as typed), but never in a password field.
// The app's own widgets are on the bus too, served by its main thread.
#include "e2e/support/AccessibleApplication.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/DesktopProgram.h"
#include "e2e/support/KeyboardProbe.h"
#include "support/StoppedProcess.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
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
        return browserWith(u"<title>Form</title><input autofocus><input type=password>"_qs,
                           u"Form"_qs);
    }

    // Chromium showing the page, titled `title`, in `tabs` tabs.
    std::unique_ptr<DesktopProgram> browserWith(const QString &page, const QString &title,
                                                int tabs = 1)
    {
        QStringList arguments{u"--force-renderer-accessibility"_qs,
                              u"--user-data-dir="_qs + programs.filePath(u"chromium"_qs),
                              u"--no-first-run"_qs,
                              u"--no-default-browser-check"_qs,
                              u"--password-store=basic"_qs,
                              u"--disable-gpu"_qs};
        for (int tab = 0; tab < tabs; ++tab)
            arguments << u"data:text/html,"_qs + page;
        // Its sandbox refuses to run as root (a CI machine's user).
        if (::geteuid() == 0)
            arguments.prepend(u"--no-sandbox"_qs);
        return std::make_unique<DesktopProgram>(u"chromium"_qs, arguments,
                                                u"^"_qs + title + u" - Chromium$"_qs,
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
    // `delay` milliseconds as a typist goes on. Where the next key comes before the field can be
    // seen to have taken the ending (Chromium and LibreOffice show their keys on the bus only a
    // while after they came; any program on a busy machine), the keyword stays as typed. Either
    // way every key reaches the field once, in its order. Gives what the field holds then.
    std::optional<QString> keywordWithTypingOn(DesktopProgram &program, int delay,
                                               const QString &held)
    {
        if (!xdotool({u"type"_qs, u"--delay"_qs, QString::number(delay), u" zsig "_qs + after}))
            return std::nullopt;
        const QString expanded = held + u" "_qs + snippetText + after;
        const QString asTyped = held + u" zsig "_qs + after;
        std::optional<QString> seen;
        processEventsUntil(
            [&] {
                seen = program.focusedText();
                return seen == expanded || seen == asTyped;
            },
            15);
        EXPECT_TRUE(seen == expanded || seen == asTyped)
            << "the field holds \"" << seen.value_or(u"(nothing)"_qs).toStdString() << "\"";
        return seen;
    }

    const QString after = u"and on"_qs;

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
    EXPECT_TRUE(keywordWithTypingOn(*editor, 40, u"Dear "_qs + snippetText).has_value())
        << "Mousepad";

    const std::unique_ptr<DesktopProgram> document = writer();
    ASSERT_TRUE(document->start());
    EXPECT_TRUE(keywordExpands(*document, u"Dear "_qs)) << "LibreOffice Writer";
    EXPECT_TRUE(keywordWithTypingOn(*document, 80, u"Dear "_qs + snippetText).has_value())
        << "LibreOffice Writer";

    const std::unique_ptr<DesktopProgram> browser = chromium();
    ASSERT_TRUE(browser->start());
    EXPECT_TRUE(keywordExpands(*browser, u"Dear "_qs)) << "Chromium";
    const std::optional<QString> typedOn =
        keywordWithTypingOn(*browser, 40, u"Dear "_qs + snippetText);
    ASSERT_TRUE(typedOn) << "Chromium";

    ASSERT_TRUE(xdotool({u"key"_qs, u"Tab"_qs}));
    ASSERT_TRUE(browser->waitForFocusedRole(u"password text"_qs));
    ASSERT_TRUE(xdotool({u"type"_qs, u"zsig "_qs}));
    // Back in the ordinary field a keyword expands: the one typed in the password field was
    // judged before it.
    ASSERT_TRUE(xdotool({u"key"_qs, u"shift+Tab"_qs}));
    ASSERT_TRUE(browser->waitForFocusedRole(u"entry"_qs));
    ASSERT_TRUE(xdotool({u"key"_qs, u"End"_qs}));
    EXPECT_TRUE(keywordExpands(*browser, u" "_qs, *typedOn));
    ASSERT_TRUE(xdotool({u"key"_qs, u"Tab"_qs}));
    ASSERT_TRUE(browser->waitForFocusedRole(u"password text"_qs));
    const std::optional<QString> password = browser->focusedText();
    ASSERT_TRUE(password);
    EXPECT_EQ(password->size(), 5) << "the password field keeps what was typed";
}

// How many times a test tries what it tries: the environment variable, or 3.
int triesFrom(const char *variable)
{
    bool given = false;
    const int tries = qEnvironmentVariableIntValue(variable, &given);
    return given && tries > 0 ? tries : 3;
}

// How many times each road into a password field is tried: PELLORA_PASSWORD_FIELD_TRIES, or 3.
// By hand it is run 50 times, on a quiet machine and beside a loaded processor.
int passwordFieldTries()
{
    return triesFrom("PELLORA_PASSWORD_FIELD_TRIES");
}

// Waits for as long as an expansion could still follow the last key: the field's judgement
// is answered within 1.5 s, and the replacement follows it. Nothing can be seen of an
// expansion that does not happen, so the wait is its bound.
void waitOutAnyExpansion()
{
    processEventsUntil([] { return false; }, 2.5);
}

// A login page, the user field focused; Escape empties both fields and focuses the user field
// again. With `moveAt`, the page's script moves the focus to the password field as soon as the
// user field holds that many characters, as some login pages do.
QString loginPage(int moveAt = 0)
{
    QString page = u"<title>Login</title>"
                   u"<body onkeydown=\"if(event.key=='Escape'){u.value='';p.value='';u.focus()}\">"
                   u"<input id=u aria-label=User autofocus"_qs;
    if (moveAt > 0)
        page += u" oninput=\"if(value.length>=%1)p.focus()\""_qs.arg(moveAt);
    return page + u"><input id=p aria-label=Password type=password>"_qs;
}

// Both fields of the login page hold what they should: the password field as many characters
// as were typed there.
::testing::AssertionResult loginFieldsHold(DesktopProgram &page, const QString &user,
                                           qsizetype passwordLength)
{
    std::optional<QString> userText, passwordText;
    const bool held = processEventsUntil(
        [&] {
            userText = page.textOfField(u"entry"_qs, u"User"_qs);
            passwordText = page.textOfField(u"password text"_qs, u"Password"_qs);
            return userText == user && passwordText && passwordText->size() == passwordLength;
        },
        15);
    if (held)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the user field holds \"" << userText.value_or(u"(nothing)"_qs).toStdString()
           << "\" and the password field "
           << (passwordText ? std::to_string(passwordText->size()) : std::string("no"))
           << " characters, not \"" << user.toStdString() << "\" and " << passwordLength;
}

::testing::AssertionResult startAgainWithEmptyFields(DesktopProgram &page)
{
    if (::testing::AssertionResult pressed = xdotool({u"key"_qs, u"Escape"_qs}); !pressed)
        return pressed;
    if (::testing::AssertionResult focused = page.waitForFocusedRole(u"entry"_qs); !focused)
        return focused;
    return loginFieldsHold(page, {}, 0);
}

TEST_F(AccessibleDesktopTest, AKeywordWhoseEndingLandsInAPasswordFieldStaysAsTyped)
{
    // The page moves the focus once the user field holds "ab zsig": the keyword ends in the
    // user field and the space that ends it lands in the password field.
    const std::unique_ptr<DesktopProgram> page = browserWith(loginPage(7), u"Login"_qs);
    ASSERT_TRUE(page->start());
    for (int attempt = 0; attempt < passwordFieldTries(); ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(startAgainWithEmptyFields(*page));
        ASSERT_TRUE(xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"ab zsig and on"_qs}));
        ASSERT_TRUE(loginFieldsHold(*page, u"ab zsig"_qs, 7));
        waitOutAnyExpansion();
        ASSERT_TRUE(loginFieldsHold(*page, u"ab zsig"_qs, 7));
    }
}

TEST_F(AccessibleDesktopTest, AKeywordTypedAfterMovingOnToAPasswordFieldStaysAsTyped)
{
    // A keyword expands in the user field; the user moves on to the password field and types
    // a keyword there at once. The page is open in three tabs, each with a focused field.
    const std::unique_ptr<DesktopProgram> page = browserWith(loginPage(), u"Login"_qs, 3);
    ASSERT_TRUE(page->start());
    for (int attempt = 0; attempt < passwordFieldTries(); ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(startAgainWithEmptyFields(*page));
        ASSERT_TRUE(keywordExpands(*page, u"Dear "_qs));
        ASSERT_TRUE(xdotool({u"key"_qs, u"Tab"_qs}));
        ASSERT_TRUE(xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"abc zsig "_qs}));
        const QString user = u"Dear "_qs + snippetText;
        ASSERT_TRUE(loginFieldsHold(*page, user, 9));
        waitOutAnyExpansion();
        ASSERT_TRUE(loginFieldsHold(*page, user, 9));
    }
}

TEST_F(AccessibleDesktopTest, AKeywordTypedInAGtkPasswordEntryStaysAsTyped)
{
    DesktopProgram dialog(u"zenity"_qs, {u"--password"_qs}, u"^zenity$"_qs, programEnvironment());
    ASSERT_TRUE(dialog.start());
    ASSERT_TRUE(dialog.waitForFocusedRole(u"password text"_qs));
    for (int attempt = 0; attempt < passwordFieldTries(); ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
        ASSERT_TRUE(processEventsUntil([&] { return dialog.focusedText() == QString(); }, 15));
        ASSERT_TRUE(xdotool({u"type"_qs, u"--delay"_qs, u"40"_qs, u"zsig "_qs}));
        const auto holdsWhatWasTyped = [&] {
            const std::optional<QString> text = dialog.focusedText();
            return text && text->size() == 5;
        };
        ASSERT_TRUE(processEventsUntil(holdsWhatWasTyped, 15));
        waitOutAnyExpansion();
        ASSERT_TRUE(holdsWhatWasTyped()) << dialog.focusedText().value_or(u"(none)"_qs).size();
    }
}

// The process that owns the name on the bus; 0 when none does.
qint64 processOwning(const QDBusConnection &bus, const QString &name)
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs, u"org.freedesktop.DBus"_qs,
        u"GetConnectionUnixProcessID"_qs);
    request << name;
    const QDBusMessage reply = QDBusConnection(bus).call(request, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().constFirst().toLongLong()
                                                      : 0;
}

// The process of the accessibility bus's own bus daemon, which the session's accessibility
// service (at-spi-bus-launcher) started; 0 when there is none.
qint64 accessibilityBusDaemon()
{
    const QString launcher =
        QString::number(processOwning(QDBusConnection::sessionBus(), u"org.a11y.Bus"_qs));
    const QStringList processes = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        QFile status(u"/proc/"_qs + process + u"/status"_qs);
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        if (text.contains(u"\nPPid:\t"_qs + launcher + u'\n') &&
            text.startsWith(u"Name:\tdbus-"_qs))
            return process.toLongLong();
    }
    return 0;
}

// A call on the app's automation service, on the healthy session bus, is answered within the
// milliseconds.
void expectTheServiceAnswersWithin(qint64 milliseconds)
{
    QElapsedTimer answered;
    answered.start();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"qen.pellora"_qs, u"/qen/pellora/Automation"_qs,
                                       u"org.freedesktop.DBus.Introspectable"_qs,
                                       u"Introspect"_qs),
        QDBus::Block, int(std::max<qint64>(milliseconds * 2, 3000)));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_LE(answered.elapsed(), milliseconds) << "the automation service answered late";
}

// Calls on the app's automation service, on the healthy session bus, are answered at once.
void expectTheServiceAnswersAtOnce(const e2e::AppUnderTest &app)
{
    for (int call = 0; call < 5; ++call) {
        SCOPED_TRACE(call);
        expectTheServiceAnswersWithin(100);
        processEventsUntil([] { return false; }, 0.3);
    }
    EXPECT_TRUE(app.isRunning());
}

// Asked to end, the app ends in its normal time.
void expectTheProgramEndsInItsNormalTime(e2e::AppUnderTest &app)
{
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_TRUE(app.sendSignal(SIGTERM));
    EXPECT_TRUE(app.waitForQuit(5)) << app.howItEnded().toStdString() << " after "
                                    << quitting.elapsed() << " ms";
}

// While the accessibility bus or its registry stalls: the service answers at once, before the
// picker opens and while it is open, and the program ends in its normal time.
void expectNothingWaitsOnTheAccessibilityBus(e2e::AppUnderTest &app)
{
    expectTheServiceAnswersAtOnce(app);
    ASSERT_TRUE(e2e::openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"type"_qs, u"note"_qs}));
    expectTheServiceAnswersAtOnce(app);
    ASSERT_TRUE(xdotool({u"key"_qs, u"Escape"_qs}));
    expectTheProgramEndsInItsNormalTime(app);
}

TEST_F(AccessibleDesktopTest, AStalledAccessibilityBusHoldsUpNothingElse)
{
    const std::unique_ptr<DesktopProgram> editor = mousepad();
    ASSERT_TRUE(editor->start());
    {
        // The bus daemon accepts connections and never answers; the keyword sends the field's
        // judgement there, and the picker's opening its events.
        const test::StoppedProcess stalled(accessibilityBusDaemon());
        ASSERT_TRUE(stalled.isStopped());
        ASSERT_TRUE(xdotool({u"type"_qs, u"Dear zsig "_qs}));
        expectTheServiceAnswersAtOnce(app);
        ASSERT_TRUE(e2e::openPickerWithShortcut());
        expectTheServiceAnswersAtOnce(app);
        ASSERT_TRUE(xdotool({u"key"_qs, u"Escape"_qs}));
        expectTheProgramEndsInItsNormalTime(app);
    }
    // Let go, the bus answers for the editor again: it was not the editor that stalled.
    EXPECT_TRUE(editor->waitForText(u"Dear zsig "_qs));
}

TEST_F(AccessibleDesktopTest, AnAccessibilityBusStalledBeforeTheStartHoldsUpNothing)
{
    // A screen reader runs, and the picker speaks: announcements are made as it opens.
    const e2e::AccessibilityBusSwitch screenReader(u"ScreenReaderEnabled"_qs);
    ASSERT_TRUE(screenReader.isOn());
    // The app of the fixture ends; the next one starts with the bus daemon already stopped.
    ASSERT_TRUE(app.sendSignal(SIGTERM));
    ASSERT_TRUE(app.waitForQuit(10)) << app.howItEnded().toStdString();
    ASSERT_TRUE(app.setSetting(u"settings.accessibilityModeEnabled"_qs,
                               DefaultsValue::boolean(true)));
    const test::StoppedProcess stalled(accessibilityBusDaemon());
    ASSERT_TRUE(stalled.isStopped());
    ASSERT_TRUE(app.start());
    expectNothingWaitsOnTheAccessibilityBus(app);
}

TEST_F(AccessibleDesktopTest, AnAccessibilityRegistryStalledBeforeTheStartHoldsUpNothing)
{
    // The app of the fixture ends; the next one starts with the accessibility registry (started
    // by a call, if it does not run yet) stopped. The bus itself answers, so the bridge is let
    // join it, and its registration there waits on the registry.
    ASSERT_TRUE(app.sendSignal(SIGTERM));
    ASSERT_TRUE(app.waitForQuit(10)) << app.howItEnded().toStdString();
    const QString registry = u"org.a11y.atspi.Registry"_qs;
    QDBusConnection accessibilityBus = e2e::connectToAccessibilityBus(u"registry-owner"_qs);
    ASSERT_EQ(accessibilityBus
                  .call(QDBusMessage::createMethodCall(registry, u"/org/a11y/atspi/registry"_qs,
                                                       u"org.freedesktop.DBus.Peer"_qs,
                                                       u"Ping"_qs),
                        QDBus::Block, 5000)
                  .type(),
              QDBusMessage::ReplyMessage);
    const test::StoppedProcess stalled(processOwning(accessibilityBus, registry));
    QDBusConnection::disconnectFromBus(u"registry-owner"_qs);
    ASSERT_TRUE(stalled.isStopped());
    ASSERT_TRUE(app.start());
    // The bridge's registration holds the main thread until the relay stands in for the
    // registry (1.5 s), not until libdbus gives up (25 s); nothing waits on it after.
    expectTheServiceAnswersWithin(5000);
    expectNothingWaitsOnTheAccessibilityBus(app);
}

// Keys typed on after a keyword, a key every 40 and every 80 ms, reach the program once each,
// in their order, whether the keyword gave way to the snippet or (where the program shows the
// ending late) stayed as typed; and another program may grab the keyboard within a second of
// each. Each pace is tried PELLORA_TYPING_ON_TRIES times (3 unless told); by hand 200 times,
// beside stress-ng --cpu 16, with the counts of each outcome written out, by XTEST and (run in
// scripts/xephyr-keyboard-session.sh) through the keyboard of a nested Xephyr.
void expectEveryKeyTypedOnOnce(DesktopProgram &program, const std::string &name,
                               const std::function<std::optional<QString>(int)> &typeOn,
                               const QString &held, const QString &expanded,
                               const QString &asTyped)
{
    const int tries = triesFrom("PELLORA_TYPING_ON_TRIES");
    for (const int millisecondsPerKey : {40, 80}) {
        SCOPED_TRACE(millisecondsPerKey);
        int replaced = 0, leftAsTyped = 0, keyboardHeld = 0;
        for (int i = 0; i < tries; ++i) {
            // A word in front, or Writer would start the sentence with a capital.
            ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
            ASSERT_TRUE(program.waitForText({}));
            ASSERT_TRUE(xdotool({u"type"_qs, held}));
            ASSERT_TRUE(program.waitForText(held));
            const std::optional<QString> seen = typeOn(millisecondsPerKey);
            replaced += seen == expanded;
            leftAsTyped += seen == asTyped;
            if (!e2e::keyboardIsFreeWithinASecond()) {
                ++keyboardHeld;
                ADD_FAILURE() << "the keyboard is held after try " << i;
            }
        }
        std::printf("%s, a key every %d ms: %d replaced, %d left as typed, %d garbled of %d; "
                    "the keyboard held after %d\n",
                    name.c_str(), millisecondsPerKey, replaced, leftAsTyped,
                    tries - replaced - leftAsTyped, tries, keyboardHeld);
        std::fflush(stdout);
    }
}

// Copies made with Ctrl+C in everyday programs, each an owner of its own kind (Writer offers
// many formats and answers slowly; xterm copies what the mouse selected), are kept once each,
// in the order they were made.
TEST_F(AccessibleDesktopTest, CopiesMadeInEverydayProgramsAreKeptInTheirOrder)
{
    std::vector<StoredClip> kept;
    const auto keptOnce = [&](const QString &text) -> ::testing::AssertionResult {
        const std::optional<StoredClip> clip =
            app.waitForClip([&](const StoredClip &stored) { return app.holdsText(stored, text); });
        if (!clip)
            return ::testing::AssertionFailure() << "no clip holds \"" << text.toStdString() << '"';
        kept.push_back(*clip);
        return ::testing::AssertionSuccess();
    };
    const auto copyTypedText = [&](DesktopProgram &program, const QString &text) {
        return xdotool({u"type"_qs, text}) && program.waitForText(text) &&
               xdotool({u"key"_qs, u"ctrl+a"_qs, u"ctrl+c"_qs});
    };
    {
        const std::unique_ptr<DesktopProgram> editor = mousepad();
        ASSERT_TRUE(editor->start());
        ASSERT_TRUE(copyTypedText(*editor, u"Copied in the editor"_qs));
        ASSERT_TRUE(keptOnce(u"Copied in the editor"_qs));
    }
    {
        const std::unique_ptr<DesktopProgram> document = writer();
        ASSERT_TRUE(document->start());
        ASSERT_TRUE(copyTypedText(*document, u"Copied in the word processor"_qs));
        ASSERT_TRUE(keptOnce(u"Copied in the word processor"_qs));
    }
    {
        const std::unique_ptr<DesktopProgram> browser = chromium();
        ASSERT_TRUE(browser->start());
        ASSERT_TRUE(copyTypedText(*browser, u"Copied in the browser"_qs));
        ASSERT_TRUE(keptOnce(u"Copied in the browser"_qs));
    }
    {
        // xterm puts what the mouse selects on the clipboard when told to; three clicks select
        // the line under the pointer with its line end, its trailing blanks left out. The window is given its
        // title only after the line, as xterm shows what it is sent in its order.
        QProcess terminal;
        terminal.start(u"xterm"_qs,
                       {u"-xrm"_qs, u"XTerm*selectToClipboard: true"_qs, u"-geometry"_qs,
                        u"60x5+0+0"_qs, u"-title"_qs, u"Starting"_qs, u"-e"_qs, u"sh"_qs, u"-c"_qs,
                        u"echo Copied in the terminal; printf '\\033]2;Pellora copies\\007'; "
                        u"exec sleep 600"_qs});
        const QString window = e2e::xdotoolOutput(
            {u"search"_qs, u"--sync"_qs, u"--name"_qs, u"^Pellora copies$"_qs});
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(xdotool({u"windowactivate"_qs, u"--sync"_qs, window.section(u'\n', 0, 0)}));
        ASSERT_TRUE(xdotool({u"mousemove"_qs, u"--window"_qs, window.section(u'\n', 0, 0),
                             u"20"_qs, u"6"_qs, u"click"_qs, u"--repeat"_qs, u"3"_qs, u"1"_qs}));
        ASSERT_TRUE(keptOnce(u"Copied in the terminal\n"_qs));
        test::stopProcess(terminal);
    }

    const std::optional<StoredManifest> history = app.manifestOnDisk();
    ASSERT_TRUE(history);
    for (const StoredClip &clip : kept) {
        EXPECT_EQ(std::count_if(history->clips.begin(), history->clips.end(),
                                [&](const StoredClip &stored) { return stored.id == clip.id; }),
                  1);
    }
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_LT(kept[i - 1].createdAt, kept[i].createdAt) << "copy " << i;
    QString latest;
    ASSERT_TRUE(app.runIntent({u"latest"_qs}, &latest));
    EXPECT_TRUE(latest.contains(u"Copied in the terminal"_qs)) << latest.toStdString();
}

TEST_F(AccessibleDesktopTest, KeysTypedOnAfterAKeywordReachEachProgramOnceInTheirOrder)
{
    const QString held = u"Dear"_qs;
    const QString expanded = held + u" "_qs + snippetText + after;
    const QString asTyped = held + u" zsig "_qs + after;
    const auto typeOnIn = [&](DesktopProgram &program) {
        return [&](int delay) { return keywordWithTypingOn(program, delay, held); };
    };
    {
        const std::unique_ptr<DesktopProgram> editor = mousepad();
        ASSERT_TRUE(editor->start());
        expectEveryKeyTypedOnOnce(*editor, "Mousepad", typeOnIn(*editor), held, expanded,
                                  asTyped);
    }
    {
        const std::unique_ptr<DesktopProgram> document = writer();
        ASSERT_TRUE(document->start());
        expectEveryKeyTypedOnOnce(*document, "LibreOffice Writer", typeOnIn(*document), held,
                                  expanded, asTyped);
    }
    const std::unique_ptr<DesktopProgram> browser = chromium();
    ASSERT_TRUE(browser->start());
    expectEveryKeyTypedOnOnce(*browser, "Chromium", typeOnIn(*browser), held, expanded,
                              asTyped);
}

} // namespace
} // namespace pellora
