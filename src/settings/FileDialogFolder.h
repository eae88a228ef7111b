#pragma once

#include <QString>

class QFileDialog;

namespace pellora {

// Where Pellora's file dialogs open: the folder of the file last chosen in one of them, else
// the user's home, never the folder the program was started from. The dialogs are Qt's own,
// so they follow Pellora's appearance rather than the desktop's.
class FileDialogFolder {
public:
    // Opens dialog in the folder and remembers the folder of the file chosen in it. Its list of
    // files shows each column whole (a file's size, kind and date beside its name, which takes
    // the width that is left), at any scale and whatever width the toolkit last saved for them.
    static void prepare(QFileDialog &dialog);
    static QString initial();
    static void rememberFolderOf(const QString &chosenFile);
};

} // namespace pellora
