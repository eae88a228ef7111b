#include "platform/updater/dialogs/WidgetUpdateUserDriver.h"

#include "platform/updater/dialogs/UpdateWindowTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

namespace texts = updateWindowTexts;

namespace {

// The window of a found update. It tells the updater when the user turns to it and which
// button was pressed; the release notes leave it open, everything else closes it.
class UpdateFoundWindow final : public QDialog {
public:
    UpdateFoundWindow(const AvailableUpdate &update, UpdateUserDriver::UpdateReplies replies)
        : m_replies(std::move(replies))
    {
        setWindowTitle(texts::windowTitle.toString());
        auto *layout = new QVBoxLayout(this);
        auto *headline = new QLabel(texts::foundHeadline.toString(), this);
        QFont bold = headline->font();
        bold.setBold(true);
        headline->setFont(bold);
        layout->addWidget(headline);
        // Plain text: the version comes from the feed and must not be read as markup.
        auto *informative =
            new QLabel(texts::foundInformative.toString().arg(update.displayVersion), this);
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        layout->addWidget(informative);

        auto *buttons = new QDialogButtonBox(this);
        QPushButton *download =
            buttons->addButton(texts::openDownloadPage.toString(), QDialogButtonBox::AcceptRole);
        download->setDefault(true);
        if (!update.releaseNotes.isEmpty()) {
            QPushButton *notes =
                buttons->addButton(texts::releaseNotes.toString(), QDialogButtonBox::HelpRole);
            connect(notes, &QPushButton::clicked, this,
                    [this] { reply(UpdateChoice::openReleaseNotes); });
        }
        buttons->addButton(texts::later.toString(), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            reply(UpdateChoice::openDownloadPage);
            m_answered = true;
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(this, &QDialog::rejected, this, [this] {
            if (!m_answered)
                reply(UpdateChoice::later);
            m_answered = true;
        });
        layout->addWidget(buttons);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && m_replies.attentionReceived)
            m_replies.attentionReceived();
        return QDialog::event(event);
    }

private:
    void reply(UpdateChoice choice)
    {
        if (m_replies.chosen)
            m_replies.chosen(choice);
    }

    UpdateUserDriver::UpdateReplies m_replies;
    bool m_answered = false;
};

constexpr int alertWidthInCharacters = 50;

QMessageBox *alert(QMessageBox::Icon icon, const QString &headline, const QString &informative)
{
    auto *box = new QMessageBox(icon, texts::windowTitle.toString(), headline, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(informative);
    // A message box is only as wide as its longest word needs, which squeezes a short alert
    // into a narrow column under a cut-off title. A spacer in its own row gives it the width
    // of an ordinary dialog; the texts wrap within it.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const int width = box->fontMetrics().averageCharWidth() * alertWidthInCharacters;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

} // namespace

WidgetUpdateUserDriver::WidgetUpdateUserDriver() = default;

WidgetUpdateUserDriver::~WidgetUpdateUserDriver()
{
    delete m_window.data();
}

void WidgetUpdateUserDriver::showUpdateFound(const AvailableUpdate &update, UpdateReplies replies)
{
    present(new UpdateFoundWindow(update, std::move(replies)));
}

void WidgetUpdateUserDriver::showUpdateNotFound(const QString &runningVersion)
{
    present(alert(QMessageBox::Information, texts::upToDateHeadline.toString(),
                  texts::upToDateInformative.toString().arg(runningVersion)));
}

void WidgetUpdateUserDriver::showUpdaterError(const QString &message)
{
    present(alert(QMessageBox::Warning, texts::errorHeadline.toString(), message));
}

void WidgetUpdateUserDriver::present(QWidget *window)
{
    if (m_window)
        m_window->close(); // one updater window at a time; the old one answers "Later"
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace pellora
