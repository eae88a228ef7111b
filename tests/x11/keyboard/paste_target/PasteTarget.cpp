// Shows one line edit holding the text of its first argument, caret at the end, and writes
// "focused" once it has the keyboard focus and then "<caret>:<text>" after every change, one
// line each, to standard output.
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setText(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
    edit.setWindowTitle("Pellora paste target");
    edit.resize(400, 40);
    QTextStream out(stdout);
    auto report = [&] {
        out << edit.cursorPosition() << ':' << edit.text() << '\n';
        out.flush();
    };
    QObject::connect(&edit, &QLineEdit::textChanged, report);
    QObject::connect(&edit, &QLineEdit::cursorPositionChanged, report);
    QObject::connect(&app, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
        if (now == &edit) {
            out << "focused\n";
            out.flush();
        }
    });
    edit.show();
    edit.activateWindow();
    edit.raise();
    return app.exec();
}
