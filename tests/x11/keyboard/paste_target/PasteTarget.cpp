// Shows a window with one line edit holding the text of its first argument, caret at the end,
// and writes "focused" once the line edit has the keyboard focus and then "<caret>:<text>"
// after every change, one line each, to standard output. The line edit sits in a window of its
// own, as text fields of real applications do, so the accessibility tree has the usual shape
// of a window holding a focused field.
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Pellora paste target");
    window.resize(400, 40);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(edit);
    edit->setText(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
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
