#pragma once

#include <QWidget>

class QLayout;
class QVBoxLayout;

namespace pellora {

// The group of one topic in a settings pane: its rows stacked 9 apart at the leading edge,
// closed by a hairline along the bottom. No title, border or background: a group that needs a
// heading puts one in its rows.
class SettingsPanel : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPanel(QWidget *parent = nullptr);

    // Appends a row; the panel takes ownership.
    void addRow(QWidget *row);
    void addRow(QLayout *row);
    // Appends the hairline that separates two rows of the panel.
    void addDivider();
    QVBoxLayout *rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows;
};

} // namespace pellora
