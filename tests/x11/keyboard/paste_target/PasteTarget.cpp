// Shows a window with one line edit holding the text of its first argument, caret at the end,
// and writes "focused" once the line edit has the keyboard focus and then "<caret>:<text>"
// after every change, one line each, to standard output. The line edit sits in a window of its
// own, as text fields of real applications do, so the accessibility tree has the usual shape
// of a window holding a focused field.
//
// Played as a terminal emulator (its window class comes from $RESOURCE_NAME, "xterm" say), it
// takes the keys as one does: with PELLORA_TARGET_TERMINAL=ctrl-shift-v Ctrl+Shift+V pastes the
// clipboard and Ctrl+V types "^V" (the control character a terminal hands to its program);
// with PELLORA_TARGET_TERMINAL=none both type "^V". PELLORA_TARGET_TITLE names the window.
// With PELLORA_TARGET_PASTE_DELAY_MS it takes Ctrl+V (with no other modifier) as some toolkits
// do: it asks for the clipboard only after that many milliseconds, takes the keys typed
// meanwhile, and puts the text where the caret is once it has it.
// With PELLORA_TARGET_STALL_MS its main thread stops for that many milliseconds after each key
// press, so whatever it serves (its widgets on the accessibility bus) answers that late.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class TerminalKeys final : public QObject {
public:
    TerminalKeys(QLineEdit *edit, bool pastesWithCtrlShiftV)
        : QObject(edit)
        , m_edit(edit)
        , m_pastesWithCtrlShiftV(pastesWithCtrlShiftV)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_V || !(key->modifiers() & Qt::ControlModifier))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (m_pastesWithCtrlShiftV && (key->modifiers() & Qt::ShiftModifier))
            m_edit->insert(QGuiApplication::clipboard()->text());
        else
            m_edit->insert(QStringLiteral("^V"));
        return true;
    }

private:
    QLineEdit *m_edit;
    bool m_pastesWithCtrlShiftV;
};

class Stall final : public QObject {
public:
    Stall(QObject *parent, int milliseconds)
        : QObject(parent)
        , m_milliseconds(milliseconds)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            QThread::msleep(m_milliseconds);
        return false;
    }

private:
    int m_milliseconds;
};

class SlowPaste final : public QObject {
public:
    SlowPaste(QLineEdit *edit, int delayMilliseconds)
        : QObject(edit)
        , m_edit(edit)
        , m_delay(delayMilliseconds)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_V || key->modifiers() != Qt::ControlModifier)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        QTimer::singleShot(m_delay, m_edit,
                           [edit = m_edit] { edit->insert(QGuiApplication::clipboard()->text()); });
        return true;
    }

private:
    QLineEdit *m_edit;
    int m_delay;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    const QString title = qEnvironmentVariable("PELLORA_TARGET_TITLE");
    window.setWindowTitle(title.isEmpty() ? QStringLiteral("Pellora paste target") : title);
    window.resize(400, 40);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(edit);
    edit->setText(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
    const QString terminal = qEnvironmentVariable("PELLORA_TARGET_TERMINAL");
    if (!terminal.isEmpty())
        edit->installEventFilter(new TerminalKeys(edit, terminal == QLatin1String("ctrl-shift-v")));
    const int pasteDelay = qEnvironmentVariableIntValue("PELLORA_TARGET_PASTE_DELAY_MS");
    if (pasteDelay > 0)
        edit->installEventFilter(new SlowPaste(edit, pasteDelay));
    const int stall = qEnvironmentVariableIntValue("PELLORA_TARGET_STALL_MS");
    if (stall > 0)
        edit->installEventFilter(new Stall(edit, stall));
    QTextStream out(stdout);
    auto report = [&] {
        out << edit->cursorPosition() << ':' << edit->text() << '\n';
        out.flush();
    };
    QObject::connect(edit, &QLineEdit::textChanged, report);
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, report);
    QObject::connect(&app, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
        if (now == edit) {
            out << "focused\n";
            out.flush();
        }
    });
    window.show();
    window.activateWindow();
    window.raise();
    edit->setFocus();
    return app.exec();
}
