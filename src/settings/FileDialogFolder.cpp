#include "settings/FileDialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace pellora {

namespace {

// The session's last folder, shared by every file dialog of the settings window.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

// The detail list's columns after the name take the width of their longest shown entry (the
// date with its seconds, "16 Dec 2026 21:08:56"), the name the rest; the dialog is made wide
// enough that the name keeps room beside them.
void showWholeColumns(QFileDialog &dialog)
{
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    constexpr QSize roomy(760, 440);
    dialog.resize(dialog.size().expandedTo(roomy));
}

} // namespace

QString FileDialogFolder::initial()
{
    const QString &last = lastFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void FileDialogFolder::rememberFolderOf(const QString &chosenFile)
{
    if (!chosenFile.isEmpty())
        lastFolder() = QFileInfo(chosenFile).absolutePath();
}

void FileDialogFolder::prepare(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(initial());
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, &rememberFolderOf);
    showWholeColumns(dialog);
}

} // namespace pellora
