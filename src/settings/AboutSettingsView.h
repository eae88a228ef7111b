#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace pellora {

class AppUpdateController;

// The About section: mark, name, version and build, the two web links, the update panel, the
// button that reopens the privacy and permission guide and, in a build without an update feed,
// a notice saying so. Each time it is shown it asks for a silent update check.
class AboutSettingsView : public QWidget {
    Q_OBJECT

public:
    // updateController may be null (an application without an update checker): the update
    // panel is left out. openPrivacyGuide runs when the guide button is pressed.
    AboutSettingsView(AppUpdateController *updateController, std::function<void()> openPrivacyGuide,
                      QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppUpdateController *m_updateController;
};

} // namespace pellora
