#pragma once

#include <QFont>
#include <QString>
#include <utility>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace pellora {
struct ExcludedApplication;
class Workspace;
}

namespace pellora::paneLayout {

// Space between the groups of a pane.
inline constexpr int sectionSpacing = 14;

// One group of a pane: its rows stack 9 apart, and a hairline in the panel border colour closes
// it. Returns the group and the layout its rows go into.
std::pair<QWidget *, QVBoxLayout *> panel(QWidget *parent);
// A hairline between two rows of a group.
QWidget *divider(QWidget *parent);
// An explanatory text: caption font, secondary colour, never cut (it wraps).
QLabel *note(const QString &text, QWidget *parent);
// The headline font of a group's heading.
QFont headlineFont(const QFont &base);
// Puts content into the pane's vertical scroll area, which shows its scroll bar as needed and
// stretches the content to its width.
void makeScrollingPane(QScrollArea *pane, QWidget *content);
// The symbol to draw for a symbol name: the name itself when the symbol set can show it, else
// the nearest symbol it has (a shield falls back to its check mark or a raised hand, a filled
// circle to its outline).
QString drawableSymbol(const QString &symbolName);
// The icon of a listed application at side × side; none when its application cannot be found.
QLabel *applicationIcon(const ExcludedApplication &application, const Workspace &workspace,
                        int side, QWidget *parent);

} // namespace pellora::paneLayout
