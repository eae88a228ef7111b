// A window with an ordinary text field and a password field, for the focused-element tests.
// Ahead of them lies a hidden panel of fifty groups of fifty labels, more than a search for the
// focused element may look at, as closed menus lie ahead of a word processor's document.
// It prints "ready" once shown, then moves the focus to the field named on each line of its
// standard input ("plain" or "secret") and answers with the same word; it quits at the end
// of its input.
#include <QApplication>
#include <QLabel>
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
    auto *hidden = new QWidget(&window);
    auto *hiddenLayout = new QVBoxLayout(hidden);
    for (int group = 0; group < 50; ++group) {
        auto *menu = new QWidget(hidden);
        auto *menuLayout = new QVBoxLayout(menu);
        for (int item = 0; item < 50; ++item)
            menuLayout->addWidget(new QLabel(QStringLiteral("item %1").arg(item), menu));
        hiddenLayout->addWidget(menu);
    }
    hidden->hide();
    layout->addWidget(hidden);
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
