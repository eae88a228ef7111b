#include "settings/FileDialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace pellora {

namespace {

// The session's last folder, shared by every file dialog of the settings window.
QString &lastFolder()
{
    static QString folder;
    return folder;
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
}

} // namespace pellora
