#include "support/KeyboardLayouts.h"

#include <QProcess>
#include <optional>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pellora::test {

namespace {

// `setxkbmap -query` as the arguments that set the same layout again.
QStringList currentLayoutArguments()
{
    QProcess query;
    query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    if (!query.waitForFinished(10000) || query.exitCode() != 0)
        return {QStringLiteral("us")};
    QStringList arguments;
    for (const QString &line : QString::fromUtf8(query.readAllStandardOutput()).split(u'\n')) {
        const QString key = line.section(u':', 0, 0).trimmed();
        const QString value = line.section(u':', 1).trimmed();
        if (key == u"layout" || key == u"variant" || key == u"model")
            arguments << u'-' + key << value;
    }
    return arguments.isEmpty() ? QStringList{QStringLiteral("us")} : arguments;
}

bool setLayout(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
}

} // namespace

KeyboardLayoutSwitch::KeyboardLayoutSwitch(const QString &layout)
    : m_previous(currentLayoutArguments())
    , m_switched(setLayout({QStringLiteral("-layout"), layout}))
{
}

KeyboardLayoutSwitch::~KeyboardLayoutSwitch()
{
    setLayout(m_previous);
}

std::optional<unsigned int> keycodeAt(const QString &name)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<unsigned int> found;
    const QByteArray wanted = name.toLatin1();
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
        keyboard->names->keys && wanted.size() <= XkbKeyNameLength) {
        for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code && !found;
             ++keycode) {
            if (qstrncmp(keyboard->names->keys[keycode].name, wanted.constData(),
                         XkbKeyNameLength) == 0)
                found = static_cast<unsigned int>(keycode);
        }
    }
    if (keyboard)
        XkbFreeKeyboard(keyboard, 0, True);
    XCloseDisplay(display);
    return found;
}

::testing::AssertionResult pressKeysAt(const QString &names)
{
    std::vector<KeyCode> keys;
    for (const QString &name : names.split(u' ', Qt::SkipEmptyParts)) {
        const std::optional<unsigned int> keycode = keycodeAt(name);
        if (!keycode)
            return ::testing::AssertionFailure() << "no key " << name.toStdString();
        keys.push_back(static_cast<KeyCode>(*keycode));
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return ::testing::AssertionFailure() << "no X server";
    for (const KeyCode key : keys)
        XTestFakeKeyEvent(display, key, True, CurrentTime);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        XTestFakeKeyEvent(display, *key, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return ::testing::AssertionSuccess();
}

} // namespace pellora::test
