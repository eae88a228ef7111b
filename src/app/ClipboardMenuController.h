#pragma once

#include "app/PasteDestination.h"
#include "model/ClipboardItem.h"
#include "model/ClipboardItemAction.h"
#include "services/AnalyticsEvent.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace pellora {

class AccessibilityAnnouncer;
class AppleScriptRunner;
class Clock;
class HotKeyCenter;
class PelloraAnalytics;
class PickerPopover;
class RunningApplications;
class Scheduler;
class ShellHotKeys;
class StatusIconFeedback;
class ViewModel;

// The texts of the paste session, in one place.
namespace PasteSessionText {
inline const QString focusNotReturned = QStringLiteral(
    "Pellora copied the item \u2014 press Ctrl+V to paste. Focus could not be returned to the "
    "previous application.");
} // namespace PasteSessionText

// Pellora's presence in the tray and the owner of the picker: the tray icon (a click with
// either button opens or closes the picker), the picker window anchored at the icon (at the
// pointer without a tray), the global hot key that opens it, and the picker session that
// remembers where a chosen item is pasted. One per process; main thread only.
class ClipboardMenuController final : public QObject {
    Q_OBJECT

public:
    struct Services {
        const Clock &clock;
        Scheduler &scheduler;
        RunningApplications &applications;
        AccessibilityAnnouncer &announcer;
        // May be null: events are then not sent.
        PelloraAnalytics *analytics = nullptr;
        // May be null: no global hot key.
        HotKeyCenter *hotKeys = nullptr;
        // Called before each paste with whether the destination wants Ctrl+Shift+V.
        std::function<void(bool withShift)> choosePasteChord;
        // Ends the application (the picker's Quit).
        std::function<void()> quit;
        // Opens the settings window (the picker's settings button).
        std::function<void()> openSettings = {};
    };

    // Everything given must outlive the controller.
    ClipboardMenuController(ViewModel &viewModel, AppleScriptRunner &scriptRunner,
                            Services services, bool registersHotKeys, bool showsStatusItem,
                            QObject *parent = nullptr);
    ~ClipboardMenuController() override;

    bool isMenuPresented() const { return m_isMenuPresented; }
    // Null when no tray icon was made (a hosted test run).
    QSystemTrayIcon *statusItem() const { return m_statusItem; }
    PickerPopover *popover() const { return m_popover; }
    const PasteSessionState &pasteSession() const { return m_pasteSession; }
    // A paste is on its way (focus being returned, or the keys being typed).
    bool isPasteInFlight() const { return m_isPasteInFlight; }

    // The tray icon's click.
    void togglePopoverFromStatusItem();
    // Opens the picker (or brings it forward when shown) with a new session.
    void showPicker();
    void closePicker(bool reactivatePrevious);
    // Pastes the item into the session's destination, or copies it with a message when the
    // focus cannot be returned. Ignored while another paste is in flight.
    void pasteSelectedItem(const ClipboardItem &item, bool asPlainText);
    void performPickerAction(ClipboardItemAction action, const ClipboardItem &item);
    // Plays the "Clip saved" feedback on the icon.
    void playCopyFeedback();
    // A later start asked this copy to show itself: open the picker.
    void showFromAnotherInstance();

private:
    PasteDestination beginPasteSession();
    void configureStatusButton();
    void refreshStatusIcon();
    void showStatusImage(const QImage &image);
    void resizePopover();
    void returnFocusAndPaste(PasteDestination destination, ClipboardItem item, bool asPlainText);
    void copyOnlyFallback(const ClipboardItem &item, bool asPlainText);
    void finishPaste();
    void cleanUpPickerSession();
    void openSettingsFromPicker();
    void sendEvent(AnalyticsEvent event, const QVariantMap &parameters);
    void handleHotKey(quint32 id);
    void reactivate(const PasteDestination &destination);

    ViewModel &m_viewModel;
    AppleScriptRunner &m_scriptRunner;
    Services m_services;
    bool m_isMenuPresented = false;
    QSystemTrayIcon *m_statusItem = nullptr;
    PickerPopover *m_popover = nullptr;
    std::unique_ptr<ShellHotKeys> m_shellHotKeys;
    std::unique_ptr<StatusIconFeedback> m_feedback;
    PasteSessionState m_pasteSession;
    bool m_isPasteInFlight = false;
    bool m_iconRefreshScheduled = false;
};

} // namespace pellora
