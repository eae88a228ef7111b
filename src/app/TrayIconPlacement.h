#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace pellora {

// Whether the tray has taken the icon in yet. An X11 tray icon is a small window of ours that
// the tray host takes into its panel (XEMBED) a moment after the icon is shown; until then it
// is a window of its own at the top-left corner of the screen, and that is the place its
// geometry gives; so it may be for a moment after, while the panel makes room for it. Something placed under the icon then (the picker opened by a hot key pressed
// just after the start) waits until the tray has it, or, when no tray takes it in good time,
// goes where it would go without a tray. Main thread only.
class TrayIconPlacement final : public QObject {
    Q_OBJECT

public:
    // The icon must outlive this object.
    explicit TrayIconPlacement(QSystemTrayIcon &icon, QObject *parent = nullptr);
    ~TrayIconPlacement() override;

    // True once the tray holds the icon, and whenever there is nothing to wait for (no tray
    // host, or a tray that shows the icon by other means than a window of ours).
    bool isPlaced();
    // Runs `placed` once the icon is placed: at once when it is, else when the tray takes it
    // in, or after `patienceSeconds` when no tray does.
    void whenPlaced(std::function<void()> placed, double patienceSeconds = 2.0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *iconWindow() const;
    void runWaiting();

    QSystemTrayIcon &m_icon;
    QPointer<QWidget> m_watched;
    QTimer *m_patience;
    QTimer *m_lookAgain;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace pellora
