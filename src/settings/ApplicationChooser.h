#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

class QLineEdit;
class QTreeWidget;
class QPushButton;

namespace pellora {

class InstalledApplications;
class ViewModel;
class Workspace;

// The chooser's own words.
namespace ApplicationChooserTexts {
inline constexpr QStringView windowTitle = u"Choose Application";
inline constexpr QStringView filterPlaceholder = u"Search Applications";
inline constexpr QStringView otherFile = u"Other\u2026";
inline constexpr QStringView cancel = u"Cancel";
inline constexpr QStringView choose = u"Choose";
inline constexpr QStringView fileDialogTitle = u"Choose an Application's Desktop Entry";
inline constexpr QStringView fileFilter = u"Desktop entries (*.desktop)";
} // namespace ApplicationChooserTexts

// A modal list of the installed applications (the desktop entries of the XDG application
// folders that are meant for menus), with a filter field and a way to pick any .desktop file.
// It only reads the entries' names and icons: an entry's Exec line is never read, so choosing
// an application never starts anything. The result is the path of the chosen .desktop file,
// which the view model then reads as untrusted input.
class ApplicationChooser : public QDialog {
    Q_OBJECT

public:
    ApplicationChooser(InstalledApplications &applications, const Workspace &workspace,
                       QWidget *parent = nullptr);

    // Runs a chooser modally over parent; the chosen .desktop file, none when cancelled.
    static std::optional<QString> chooseApplication(InstalledApplications &applications,
                                                    const Workspace &workspace, QWidget *parent);

    // The .desktop file chosen when the dialog was accepted; none before and on cancel.
    const std::optional<QString> &chosenPath() const { return m_chosenPath; }

    // One row per application, its name in column 0.
    QTreeWidget *applicationList() const { return m_list; }
    QLineEdit *filterField() const { return m_filter; }

    // Accepts the dialog with this .desktop file (what picking a file in "Other…" does).
    void acceptFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(InstalledApplications &applications, const Workspace &workspace);
    void applyFilter(const QString &text);
    void acceptSelection();
    void chooseOtherFile();
    void updateChooseButton();

    QStringList m_folders;
    QLineEdit *m_filter = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_chooseButton = nullptr;
    std::optional<QString> m_chosenPath;
};

// The refusal of a chosen application ("Choose a valid Linux application."), shown in warning
// colour in the list where the choice was made, besides wherever the view model's error is
// shown. It goes as soon as the view model's error changes to anything else.
class ApplicationChoiceErrorLabel : public QLabel {
    Q_OBJECT

public:
    explicit ApplicationChoiceErrorLabel(ViewModel &viewModel, QWidget *parent = nullptr);

    // Runs handOver (which gives a chosen application to the view model) and shows the label
    // when that refused the choice; a choice that was taken hides it.
    void handOverChoice(const std::function<void()> &handOver);

private:
    bool isRefusal() const;

    ViewModel &m_viewModel;
};

} // namespace pellora
