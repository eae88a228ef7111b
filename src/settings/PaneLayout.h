#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace pellora {
class ColoredLabel;
class NamedColor;
struct ExcludedApplication;
class Workspace;
} // namespace pellora

namespace pellora::paneLayout {

// Space between the groups of a pane.
inline constexpr int sectionSpacing = 14;
// Space between a pane's rows and its scroll bar.
inline constexpr int scrollBarGap = 12;

// A caption-font text in one of the interface colours that is never cut (it wraps): the
// explanations in the secondary text colour, warnings in the warning colour.
ColoredLabel *caption(const QString &text, const NamedColor &color, QWidget *parent);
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
