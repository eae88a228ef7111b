#include "app/ShellUpdateHost.h"

#include "picker/WindowForward.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace pellora {

namespace {

// The window to bring forward or to mark: the active one, else the first one shown.
QWidget *frontWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

void ShellUpdateHost::activateIgnoringOtherApps()
{
    if (QWidget *window = frontWindow())
        bringWindowForward(*window);
}

bool ShellUpdateHost::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ShellUpdateHost::requestInformationalAttention()
{
    if (QWidget *window = frontWindow())
        QApplication::alert(window);
}

void ShellUpdateHost::showInformationalAlert(const QString &messageText,
                                             const QString &informativeText,
                                             const QString &buttonTitle)
{
    QMessageBox alert(QMessageBox::Information, messageText, messageText, QMessageBox::NoButton);
    alert.setInformativeText(informativeText);
    alert.addButton(buttonTitle, QMessageBox::AcceptRole);
    alert.exec();
}

} // namespace pellora
