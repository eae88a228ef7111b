#pragma once

#include <QWidget>

class QPushButton;

namespace pellora {

class AppUpdateController;
class ColoredLabel;

// The update panel of the About section: the status indicator, title and detail, and the row
// of update actions, following the update controller live.
class UpdatePanelView : public QWidget {
    Q_OBJECT

public:
    explicit UpdatePanelView(AppUpdateController &controller, QWidget *parent = nullptr);

protected:
    // The symbols are drawn in the scheme's colours: a new scheme draws them again.
    void changeEvent(QEvent *event) override;

private:
    class Indicator;

    void refresh();

    AppUpdateController &m_controller;
    Indicator *m_indicator;
    ColoredLabel *m_title;
    ColoredLabel *m_detail;
    QPushButton *m_update;
    QPushButton *m_download;
    QPushButton *m_refresh;
};

} // namespace pellora
