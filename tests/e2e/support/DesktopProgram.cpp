#include "e2e/support/DesktopProgram.h"

#include "e2e/support/AppUnderTest.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace pellora::e2e {

namespace {

bool setAccessibilitySwitch(const QString &name, bool enabled)
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    request << QStringLiteral("org.a11y.Status") << name
            << QVariant::fromValue(QDBusVariant(enabled));
    // The session starts the bus's launcher when nobody has yet.
    return QDBusConnection::sessionBus().call(request, QDBus::Block, 10000).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace

AccessibilityBusSwitch::AccessibilityBusSwitch(QString name)
    : m_name(std::move(name))
    , m_on(setAccessibilitySwitch(m_name, true))
{
}

AccessibilityBusSwitch::~AccessibilityBusSwitch()
{
    if (m_on)
        setAccessibilitySwitch(m_name, false);
}

DesktopProgram::DesktopProgram(QString program, QStringList arguments, QString windowTitle,
                               QProcessEnvironment environment)
    : m_windowTitle(std::move(windowTitle))
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
}

DesktopProgram::~DesktopProgram()
{
    m_accessible.reset();
    // A launcher may have handed the window to a process of its own.
    if (m_windowProcess > 0 && m_windowProcess != m_process.processId())
        QProcess::execute(QStringLiteral("kill"), {QString::number(m_windowProcess)});
    test::stopProcess(m_process);
}

::testing::AssertionResult DesktopProgram::start(double timeoutSeconds)
{
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return ::testing::AssertionFailure() << m_process.program().toStdString()
                                             << " did not start";
    const auto windowShown = [&] {
        m_window = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), m_windowTitle})
                       .section(u'\n', 0, 0);
        return !m_window.isEmpty();
    };
    if (!test::processEventsUntil(windowShown, timeoutSeconds))
        return ::testing::AssertionFailure()
               << "no window named " << m_windowTitle.toStdString() << " showed";
    m_windowProcess = xdotoolOutput({QStringLiteral("getwindowpid"), m_window}).toLongLong();
    if (m_windowProcess <= 0)
        return ::testing::AssertionFailure() << "the window names no process";
    m_accessible = std::make_unique<AccessibleApplication>(m_windowProcess);
    return bringToFront();
}

::testing::AssertionResult DesktopProgram::bringToFront()
{
    const auto inFront = [&] {
        return xdotoolOutput({QStringLiteral("getactivewindow")}) == m_window;
    };
    if (!inFront())
        test::xdotool({QStringLiteral("windowactivate"), m_window});
    // A toolkit builds its accessible widgets when first asked, and a browser its page's a
    // while after that.
    if (test::processEventsUntil([&] { return inFront() && focusedField(); }, 120))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << m_windowTitle.toStdString() << (inFront() ? " shows no focused field:\n"
                                                        : " is not in front:\n")
           << (m_accessible ? m_accessible->describeShowingElements() : std::string());
}

std::optional<AccessibleRef> DesktopProgram::focusedField()
{
    return m_accessible ? m_accessible->findFocusedText() : std::nullopt;
}

::testing::AssertionResult DesktopProgram::waitForFocusedRole(const QString &role,
                                                              double timeoutSeconds)
{
    QString seen;
    const auto hasRole = [&] {
        const std::optional<AccessibleRef> field = focusedField();
        seen = field ? m_accessible->roleName(*field) : QString();
        return seen == role;
    };
    if (test::processEventsUntil(hasRole, timeoutSeconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the focused field is a \"" << seen.toStdString()
                                         << "\", not a \"" << role.toStdString() << "\"";
}

std::optional<QString> DesktopProgram::focusedText()
{
    const std::optional<AccessibleRef> field = focusedField();
    return field ? textOf(*field) : std::nullopt;
}

std::optional<QString> DesktopProgram::textOf(const AccessibleRef &field)
{
    return m_accessible ? m_accessible->text(field) : std::nullopt;
}

std::optional<QString> DesktopProgram::textOfField(const QString &role, const QString &name)
{
    const std::optional<AccessibleRef> field =
        m_accessible ? m_accessible->find(role, name) : std::nullopt;
    return field ? textOf(*field) : std::nullopt;
}

::testing::AssertionResult DesktopProgram::waitForText(const QString &text,
                                                       double timeoutSeconds)
{
    std::optional<QString> seen;
    if (test::processEventsUntil([&] { return (seen = focusedText()) == text; }, timeoutSeconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the field holds \"" << seen.value_or(u"(nothing readable)"_qs).toStdString()
           << "\", not \"" << text.toStdString() << "\"";
}

} // namespace pellora::e2e
