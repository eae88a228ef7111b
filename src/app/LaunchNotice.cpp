#include "app/LaunchNotice.h"

#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTextStream>

namespace pellora {

QWidget *showNotice(const QString &message, QSystemTrayIcon *tray)
{
    QTextStream(stderr) << "Pellora: " << message << Qt::endl;
    if (tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()
        && QSystemTrayIcon::supportsMessages()) {
        tray->showMessage(QStringLiteral("Pellora"), message, QSystemTrayIcon::Warning);
        return nullptr;
    }
    // Without a tray the message would go unseen: a window that does not block start-up.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Pellora"), message,
                                QMessageBox::Ok);
    box->setObjectName(QStringLiteral("pellora.launchNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
    return box;
}

void showRefusalToStart(const QString &message)
{
    QTextStream(stderr) << "Pellora: " << message << Qt::endl;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pellora"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("pellora.refusalToStart"));
    box.exec();
}

} // namespace pellora
