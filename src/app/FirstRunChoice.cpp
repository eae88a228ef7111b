#include "app/FirstRunChoice.h"

#include "viewmodel/ViewModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace pellora {

void askFirstRunChoice(ViewModel &viewModel)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Welcome to Pellora"),
                                QStringLiteral("Welcome to Pellora"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("pellora.onboarding"));
    box->setInformativeText(QStringLiteral(
        "Pellora is a fast, keyboard-first clipboard switcher. You stay in control of whether "
        "it starts monitoring."));
    QPushButton *off =
        box->addButton(QStringLiteral("Start with Monitoring Off"), QMessageBox::RejectRole);
    QPushButton *on = box->addButton(QStringLiteral("Start Monitoring"), QMessageBox::AcceptRole);
    // No button answers Return or Escape: the choice is made on purpose.
    box->setDefaultButton(static_cast<QPushButton *>(nullptr));
    off->setAutoDefault(false);
    on->setAutoDefault(false);
    QPointer<ViewModel> model(&viewModel);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [model, on, off](auto *button) {
        if (model && (button == on || button == off))
            model->completeOnboarding(button == on);
    });
    box->open();
}

} // namespace pellora
