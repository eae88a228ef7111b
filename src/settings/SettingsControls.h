#pragma once

#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QToolButton;

namespace pellora {

class ColoredLabel;

// A row of mutually exclusive buttons (a segmented control). The view sets the selection
// without a signal; only a user's choice emits `chosen`. No segment is marked while the value
// shown is not one of the choices.
class SegmentedChoice : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedChoice(const QStringList &titles, QWidget *parent = nullptr);

    // -1: none marked.
    void setCurrentIndex(int index);
    int currentIndex() const;
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    void chosen(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The marked segment in the accent colour, the others as plain buttons.
    void restyle();

    QButtonGroup *m_group;
    bool m_restyling = false;
};

// A button that reads as a link: accent-coloured underlined text without a frame.
class LinkButton : public QPushButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();
    bool m_applying = false;
};

// A button with a pull-down menu whose symbol and title sit at its leading edge, across the
// width it is given.
class MenuButton : public QPushButton {
    Q_OBJECT

public:
    explicit MenuButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A labelled stepper: the label (which shows the value) and a pair of buttons that lower and
// raise the value by a step within a range; Up and Down do the same while it has the focus.
// The view sets the value without a signal; only a user's step emits `stepped`.
class SettingsStepper : public QWidget {
    Q_OBJECT

public:
    SettingsStepper(qint64 minimum, qint64 maximum, qint64 step, QWidget *parent = nullptr);

    void setValue(qint64 value, const QString &label);
    qint64 value() const { return m_value; }
    QString label() const;
    QToolButton *decrementButton() const { return m_down; }
    QToolButton *incrementButton() const { return m_up; }

Q_SIGNALS:
    void stepped(qint64 value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void stepBy(int steps);

    qint64 m_minimum;
    qint64 m_maximum;
    qint64 m_step;
    qint64 m_value = 0;
    ColoredLabel *m_label;
    QToolButton *m_down;
    QToolButton *m_up;
};

} // namespace pellora
