#include "settings/ApplicationChooser.h"

#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/Workspace.h"
#include "viewmodel/EcosystemTexts.h"
#include "viewmodel/ViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pellora {

namespace {

constexpr int pathRole = Qt::UserRole;
constexpr int iconSide = 22;

QPushButton *plainButton(QStringView title, QWidget *parent)
{
    auto *button = new QPushButton(title.toString(), parent);
    // Return goes to the default button (Choose), whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

bool movesInList(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

} // namespace

ApplicationChooser::ApplicationChooser(InstalledApplications &applications,
                                       const Workspace &workspace, QWidget *parent)
    : QDialog(parent)
    , m_folders(applications.applicationFolders())
{
    setObjectName(QStringLiteral("pellora.applicationChooser"));
    setWindowTitle(ApplicationChooserTexts::windowTitle.toString());
    setModal(true);
    resize(420, 460);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(ApplicationChooserTexts::filterPlaceholder.toString());
    m_filter->setClearButtonEnabled(true);

    // One stretched column: a name too long for the window is elided, never scrolled.
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(1);
    m_list->setHeaderHidden(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setRootIsDecorated(false);
    m_list->setIconSize(QSize(iconSide, iconSide));
    m_list->setUniformRowHeights(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillList(applications, workspace);

    auto *other = plainButton(ApplicationChooserTexts::otherFile, this);
    auto *cancel = plainButton(ApplicationChooserTexts::cancel, this);
    m_chooseButton = plainButton(ApplicationChooserTexts::choose, this);
    // Return chooses the highlighted application, also while the filter field has the keys;
    // Choose is disabled (and Return does nothing) while nothing is highlighted.
    m_chooseButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(other);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_chooseButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            &ApplicationChooser::updateChooseButton);
    connect(m_list, &QTreeWidget::itemActivated, this, &ApplicationChooser::acceptSelection);
    connect(m_chooseButton, &QPushButton::clicked, this, &ApplicationChooser::acceptSelection);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(other, &QPushButton::clicked, this, &ApplicationChooser::chooseOtherFile);
    updateChooseButton();
    // The arrow keys move the highlight while the user types in the filter field.
    m_filter->installEventFilter(this);
    m_filter->setFocus();
}

bool ApplicationChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress &&
        movesInList(static_cast<QKeyEvent *>(event)->key())) {
        QCoreApplication::sendEvent(m_list, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> ApplicationChooser::chooseApplication(InstalledApplications &applications,
                                                             const Workspace &workspace,
                                                             QWidget *parent)
{
    ApplicationChooser chooser(applications, workspace, parent);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosenPath();
}

void ApplicationChooser::acceptFile(const QString &path)
{
    m_chosenPath = path;
    accept();
}

void ApplicationChooser::fillList(InstalledApplications &applications, const Workspace &workspace)
{
    for (const InstalledApplication &application : applications.forChooser()) {
        auto *item = new QTreeWidgetItem(m_list, QStringList{application.entry.localizedName});
        item->setData(0, pathRole, application.path);
        item->setToolTip(0, application.desktopFileId);
        if (std::optional<QIcon> icon = workspace.iconForFile(application.path))
            item->setIcon(0, *icon);
    }
    m_list->setCurrentItem(m_list->topLevelItem(0));
}

void ApplicationChooser::applyFilter(const QString &text)
{
    const QString wanted = text.trimmed();
    QTreeWidgetItem *firstShown = nullptr;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        const bool shown = wanted.isEmpty() ||
                           item->text(0).contains(wanted, Qt::CaseInsensitive) ||
                           item->toolTip(0).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    if (!m_list->currentItem() || m_list->currentItem()->isHidden())
        m_list->setCurrentItem(firstShown);
    updateChooseButton();
}

void ApplicationChooser::acceptSelection()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item || item->isHidden())
        return;
    acceptFile(item->data(0, pathRole).toString());
}

void ApplicationChooser::chooseOtherFile()
{
    QString start = QDir::homePath();
    for (const QString &folder : m_folders) {
        if (QDir(folder).exists()) {
            start = folder;
            break;
        }
    }
    const QString path = QFileDialog::getOpenFileName(
        this, ApplicationChooserTexts::fileDialogTitle.toString(), start,
        ApplicationChooserTexts::fileFilter.toString(), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        acceptFile(path);
}

void ApplicationChooser::updateChooseButton()
{
    QTreeWidgetItem *item = m_list->currentItem();
    m_chooseButton->setEnabled(item && !item->isHidden());
}

ApplicationChoiceErrorLabel::ApplicationChoiceErrorLabel(ViewModel &viewModel, QWidget *parent)
    : QLabel(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("pellora.applicationChoiceError"));
    setText(SnippetExclusionTexts::invalidApplication.toString());
    setWordWrap(true);
    setFont(pickerFonts::caption(font()));
    setTextColor(this, AppPalette::warning().in(colorSchemeOf(this)));
    hide();
    connect(&m_viewModel, &ViewModel::persistenceErrorChanged, this, [this] {
        if (!isRefusal())
            hide();
    });
}

void ApplicationChoiceErrorLabel::handOverChoice(const std::function<void()> &handOver)
{
    bool refused = false;
    const QMetaObject::Connection watch = connect(&m_viewModel, &ViewModel::persistenceErrorChanged,
                                                  this, [&] { refused = isRefusal(); });
    handOver();
    disconnect(watch);
    setVisible(refused);
}

bool ApplicationChoiceErrorLabel::isRefusal() const
{
    const std::optional<QString> &error = m_viewModel.persistenceError();
    return error && *error == SnippetExclusionTexts::invalidApplication;
}

} // namespace pellora
