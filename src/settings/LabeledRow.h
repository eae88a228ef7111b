#pragma once

#include <QWidget>

class QHBoxLayout;

namespace pellora {

class ColoredLabel;

// One labelled row of a panel: the label at the leading edge, its content at the trailing
// edge, as the desktop's form rows show a setting.
class LabeledRow : public QWidget {
    Q_OBJECT

public:
    explicit LabeledRow(const QString &title, QWidget *parent = nullptr);

    ColoredLabel *titleLabel() const { return m_title; }
    // Adds a widget to the content, after those already there; the row takes ownership. A
    // content that stretches takes all the width beside the label.
    void addContent(QWidget *widget, bool stretches = false);

private:
    QHBoxLayout *m_row;
    ColoredLabel *m_title;
    QHBoxLayout *m_content;
};

} // namespace pellora
