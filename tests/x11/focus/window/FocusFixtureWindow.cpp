// A window with an ordinary text field and a password field, for the focused-element tests.
// It prints "ready" once shown, then moves the focus to the field named on each line of its
// standard input ("plain" or "secret") and answers with the same word; it quits at the end
// of its input.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Focus fixture"));
    auto *layout = new QVBoxLayout(&window);
    auto *plain = new QLineEdit(&window);
    plain->setObjectName(QStringLiteral("plain"));
    auto *secret = new QLineEdit(&window);
    secret->setObjectName(QStringLiteral("secret"));
    secret->setEchoMode(QLineEdit::Password);
    layout->addWidget(plain);
    layout->addWidget(secret);
    window.show();
    window.activateWindow();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t count = read(STDIN_FILENO, line, sizeof line - 1);
        if (count <= 0) {
            app.quit();
            return;
        }
        const QString word = QString::fromLatin1(line, int(count)).trimmed();
        QLineEdit *field = word == QLatin1String("secret") ? secret : plain;
        window.activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        std::printf("%s\n", qPrintable(word));
        std::fflush(stdout);
    });
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    // Never outlive a test that failed to close the input.
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
