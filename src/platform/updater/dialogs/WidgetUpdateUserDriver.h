#pragma once

#include "platform/updater/UpdateUserDriver.h"

#include <QPointer>
#include <QWidget>

namespace pellora {

// The updater's windows as Qt widgets. None is modal: each is shown, raised and left to the
// user. The update window offers the download page, the release notes (when the feed names
// them) and "Later"; closing it counts as "Later". Needs a QApplication.
class WidgetUpdateUserDriver final : public UpdateUserDriver {
public:
    WidgetUpdateUserDriver();
    ~WidgetUpdateUserDriver() override;

    void showUpdateFound(const AvailableUpdate &update, UpdateReplies replies) override;
    void showUpdateNotFound(const QString &runningVersion) override;
    void showUpdaterError(const QString &message) override;

    // The window on screen, if any (for tests and for bringing it forward).
    QWidget *currentWindow() const { return m_window; }

private:
    void present(QWidget *window);

    QPointer<QWidget> m_window;
};

} // namespace pellora
