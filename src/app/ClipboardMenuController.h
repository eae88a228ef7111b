#pragma once

#include "app/PasteDestination.h"
#include "app/PelloraStatusIconRenderer.h"
#include "app/PickerInteractionHotKeys.h"
#include "app/StatusIconImages.h"
#include "model/GlobalShortcut.h"
#include "model/PrivacyModels.h"
#include "model/ClipboardItem.h"
#include "model/ClipboardItemAction.h"
#include "services/AnalyticsEvent.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QSystemTrayIcon;


namespace pellora {

class AccessibilityAnnouncer;
class KeyEventPaster;
class Clock;
class HotKeyCenter;
class KeyLayout;
class KeyStrokePoster;
class KeyState;
class NavigationRepeat;
class OwnWindowKeyCatcher;
class PelloraAnalytics;
class PickerPopover;
class RunningApplications;
class SourceApplicationIcons;
class Scheduler;
class ShellHotKeys;
class StatusIconFeedback;
class TrayIconPlacement;
class ViewModel;

// The texts of the paste session, in one place.
namespace PasteSessionText {
// Said with the chord that pastes into the application the item was meant for.
QString focusNotReturned(PasteChord chord = PasteChord::ctrlV);
} // namespace PasteSessionText

// What opened the picker: it decides the analytics trigger, whether the search starts enabled
// and how the picker later closes (a hold-opened picker closes when its key is let go, one
// opened by a double tap closes on the first Escape).
enum class PickerOrigin {
    statusItem,
    globalShortcut,
    commandDoubleTap,
    hold,
    anotherInstance,
    interfaceTest,
};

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
        // Which keys are held, for the repeat of held Up and Down. May be null: no repeat.
        KeyState *keyState = nullptr;
        // Ends the application (the picker's Quit).
        std::function<void()> quit;
        // Opens the settings window (the picker's settings button).
        std::function<void()> openSettings = {};
        // The picker rows' source application icons. May be null: rows show the dashed symbol.
        SourceApplicationIcons *icons = nullptr;
        // Types a chord that a hold-opened picker hands back to the application behind it, in
        // turn with the pastes. May be null: the chord is then dropped.
        KeyStrokePoster *keyStrokes = nullptr;
        // Reads the picker's keys from the keys pressed, on any layout. May be null: they are
        // then read from what the keys type.
        KeyLayout *keyLayout = nullptr;
        // The global hot keys, registered already as the program started (over `hotKeys`);
        // the controller takes their presses, those made before it existed first. Null: the
        // controller makes and registers its own over `hotKeys`.
        ShellHotKeys *shellHotKeys = nullptr;
    };

    // Makes the settings window's content for an interface test ("--ui-test-open-settings").
    using SettingsWindowFactory = std::function<QWidget *()>;

    // Everything given must outlive the controller. With `usesUITestWindows` the picker opens
    // in a titled window of its own and no global hot key is registered, but the picker's
    // keys are.
    ClipboardMenuController(ViewModel &viewModel, KeyEventPaster &scriptRunner,
                            Services services, bool registersHotKeys, bool showsStatusItem,
                            bool usesUITestWindows = false, QObject *parent = nullptr);
    ~ClipboardMenuController() override;

    // Registers the open-picker shortcut and Paste Next, publishing in the view model why one
    // could not be.
    static void registerGlobalHotKeys(ShellHotKeys &hotKeys, ViewModel &viewModel);

    bool isMenuPresented() const { return m_isMenuPresented; }
    // Null when no tray icon was made (a hosted test run).
    QSystemTrayIcon *statusItem() const { return m_statusItem; }
    // The picker's window; null until the picker is first opened or prepared.
    PickerPopover *popover() const { return m_popover; }
    // Readies the picker's window before its first opening, in pieces the caller runs when
    // nothing else waits, in order: the widgets, then the window on the X server and its
    // layout, then a frame painted away from the screen (its fonts, symbols, first rows and
    // their icons). Each piece does only what an opening has not done already; an opening
    // does whatever is left. Nothing without a tray icon (a hosted test run).
    std::vector<std::function<void()>> pickerPreparation();
    QWidget *uiTestSettingsWindow() const { return m_uiTestSettingsWindow; }
    const PasteSessionState &pasteSession() const { return m_pasteSession; }
    // A paste is on its way (focus being returned, or the keys being typed).
    bool isPasteInFlight() const { return m_isPasteInFlight; }

    // The tray icon's click.
    void togglePopoverFromStatusItem();
    // Begins a picker session for the origin (its analytics event, its search state) and
    // shows the picker. The entry for every trigger; it does not toggle.
    void openPicker(PickerOrigin origin);
    // Opens the picker (or brings it forward when shown) with a new session.
    void showPicker();
    void closePicker(bool reactivatePrevious);
    bool openedFromHold() const { return m_openedFromHold; }
    bool openedFromCommandDoubleTap() const { return m_openedFromCommandDoubleTap; }
    // The hold trigger key is down (told by the modifier triggers at every change); a
    // hold-opened picker stops repeating Up and Down without it, and once it is let go the
    // picker no longer hands chords back.
    void setTriggerModifierHeld(bool held);
    bool isTriggerModifierHeld() const { return m_isTriggerModifierHeld; }

    // A press of one of Pellora's hot keys, by id; what the hot key does follows.
    void handleHotKey(quint32 id);
    // A key pressed in the picker's window, before any widget sees it. True when the picker
    // takes it: one of its keys, or, in a picker opened by holding the trigger while the
    // trigger is still held, any other chord, which closes the picker and is typed into the
    // application behind it once that has the focus again. With `act` false only says whether
    // it would be taken (so no shortcut of the window claims it first).
    bool handlePickerKeyPress(const PickerKeyPress &press, bool act);
    // Registers the requested shortcut in place of the current one, or keeps the current one
    // and publishes why not.
    void applyRequestedGlobalShortcut(const GlobalShortcut &requested);
    // Pastes the item into the session's destination, or copies it with a message when the
    // focus cannot be returned. Ignored while another paste is in flight.
    void pasteSelectedItem(const ClipboardItem &item, bool asPlainText);
    // The transform sheet's Paste Result: the text made from the item goes where the item
    // would, the same way.
    void pasteTransformedResult(const QString &text, const ClipboardItem &item);
    void performPickerAction(ClipboardItemAction action, const ClipboardItem &item);
    // Plays the "Clip saved" feedback on the icon.
    void playCopyFeedback();
    // The picker's permission buttons: check again for key posting (closing the picker on the
    // way to the settings window, which shows what was found), or go on copying without
    // pasting (the picker's keys then widen at once).
    void requestAccessibilityFromPicker();
    void continueCopyOnlyFromPicker();
    // Closes the picker without bringing the previous application back, on the way to the
    // settings window.
    void openSettingsFromPicker();

    // A gesture (a double tap, a hold) began the picker session and reported it itself: shows
    // the picker as opened by it, so Escape and letting go close it as they should.
    void showPickerOpenedBy(PickerOrigin origin);
    // The settings' shortcut recorder is listening (or stopped): the open-picker shortcut is let
    // go meanwhile, so pressing it records it rather than opening the picker.
    void setPickerShortcutSuspended(bool suspended);
    // A later start asked this copy to show itself: open the picker.
    void showFromAnotherInstance();

    // Interface tests: the settings window (when a factory was given) and the picker in
    // titled windows of their own, 720 x 460 and 400 x 430.
    void setSettingsWindowFactory(SettingsWindowFactory factory);
    void openUITestSettingsWindow();
    void openUITestPickerWindow();

Q_SIGNALS:
    // Any of Pellora's hot keys was pressed (before it acts): a double tap in progress is
    // interrupted by it, a hold timer by the open-picker shortcut.
    void hotKeyPressed(quint32 id);

private:
    PasteDestination beginPasteSession();
    void configureStatusButton();
    StatusIconAppearance currentTrayAppearance() const;
    void refreshStatusIcon();
    void showStatusIcon(const QIcon &icon);
    void resizePopover();
    // What a paste puts on the clipboard: the paste through the paster (calling finished when
    // done) once the focus is back, or the copy alone when it does not come back.
    struct PasteContent {
        std::function<void(ViewModel &, KeyEventPaster &, std::function<void()> finished)> paste;
        std::function<void(ViewModel &)> copy;
    };
    void startPaste(PasteContent content);
    void returnFocusAndPaste(PasteDestination destination, PasteContent content);
    void copyOnlyFallback(const PasteContent &content, PasteChord chord);
    void finishPaste();
    void cleanUpPickerSession();
    void sendEvent(AnalyticsEvent event, const QVariantMap &parameters);
    // Asks the window manager, as a pager does, to give the picker's window the keyboard.
    void activatePickerWindow(const QWidget &window);
    void reactivate(const PasteDestination &destination);
    PickerPopover &ensurePopover();
    PickerPopover *makePickerWindow();
    bool isKeyboardOnlyBorrowed();
    void installHotKeys(bool registersGlobalHotKeys);
    PickerKeyMode pickerKeyMode() const;
    std::optional<quint32> holdModifier() const;
    void handChordBack(quint32 keyCode, quint32 modifiers);
    bool isPickerRestricted() const;
    void handlePickerKey(quint32 id);
    void handleEscapeKey();
    void commitSelectionWithHotKey();
    void copySelectionAndClose();
    void startNavigationRepeat(bool up, quint32 keyCode);
    void stepNavigation(bool up);

    ViewModel &m_viewModel;
    KeyEventPaster &m_scriptRunner;
    Services m_services;
    bool m_isMenuPresented = false;
    QSystemTrayIcon *m_statusItem = nullptr;
    TrayIconPlacement *m_trayIconPlacement = nullptr;
    // The picker was asked for before the tray had taken the icon in: it opens once it has.
    bool m_pickerWaitsForTray = false;
    PickerPopover *m_popover = nullptr;
    // Where the picker was put when it opened: a preview that made it move aside to stay on
    // the screen gives that place back when it closes.
    std::optional<QPoint> m_popoverHome;
    PickerPopover *m_uiTestWindow = nullptr;
    bool m_usesUITestWindows = false;
    bool m_openedFromHold = false;
    bool m_openedFromCommandDoubleTap = false;
    bool m_isTriggerModifierHeld = false;
    // The picker was opened by holding the trigger, which has not been let go since.
    bool m_handsChordsBack = false;
    QPointer<QWidget> m_uiTestSettingsWindow;
    SettingsWindowFactory m_settingsWindowFactory;
    std::unique_ptr<ShellHotKeys> m_ownShellHotKeys;
    ShellHotKeys *m_shellHotKeys = nullptr;
    std::unique_ptr<NavigationRepeat> m_navigationRepeat;
    std::optional<PelloraPermissionSnapshot> m_lastPermissionState;
    bool m_lastCopyOnlyState = false;
    std::unique_ptr<StatusIconFeedback> m_feedback;
    PasteSessionState m_pasteSession;
    bool m_isPasteInFlight = false;
    // While a paste is on its way: the keys that reach the program's own windows follow it.
    std::unique_ptr<OwnWindowKeyCatcher> m_keysTypedDuringPaste;
    bool m_iconRefreshScheduled = false;
    StatusIconAppearance m_trayAppearance;
    StatusIconImages m_statusIcons;
};

} // namespace pellora
