#pragma once

#include "settings/SettingsSection.h"

#include <QAbstractButton>

namespace pellora {

// One section row of the sidebar: its symbol and title across the whole width. The selected
// row shows its symbol in the accent colour, its title in medium weight, a faint accent
// background and a short accent mark at its leading edge. The whole row takes clicks.
class SidebarButton : public QAbstractButton {
    Q_OBJECT

public:
    SidebarButton(SettingsSection section, QWidget *parent = nullptr);

    SettingsSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    static constexpr int rowHeight = 30;

Q_SIGNALS:
    // Up (-1) or Down (+1) pressed on the row: the next section above or below is wanted.
    void stepRequested(int step);

protected:
    // The window decides which row is selected (setSelected); a click only asks for a section.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    void takeToggleAsClick();

    SettingsSection m_section;
    bool m_settingSelection = false;
    // The focus ring shows only when the keyboard brought the focus here.
    bool m_showsFocusRing = false;
};

} // namespace pellora
