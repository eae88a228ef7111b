#pragma once

// The controller over in-memory layers, the manual clock and an offscreen picker window, with
// the hot keys of a normal run: an editor of another process is in front before the picker
// opens.
#include "app/ClipboardMenuController.h"
#include "app/TerminalPasteChord.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "platform/hotkeys/InMemoryHotKeyCenter.h"
#include "platform/keyboard/RecordingKeyboard.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/permissions/InMemoryPermissionProvider.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/workspace/InMemoryRunningApplications.h"
#include "platform/workspace/InMemoryWorkspace.h"
#include "platform/workspace/RecordingDesktopOpener.h"
#include "services/KeyEventPaster.h"
#include "services/KeyStrokePoster.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "viewmodel/ViewModel.h"

#include <gtest/gtest.h>

namespace pellora::test {

class NoImageAnalysis final : public ClipboardImageAnalyzing {
public:
    QFuture<ClipboardImageAnalysis> analyzeImages(QList<ClipboardRepresentation>,
                                                  OCRRecognitionMode, bool) override
    {
        return {};
    }
};

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest()
        : analytics(analyticsClient, nullptr, false, [] { return std::optional<QString>(); },
                    networkMonitor)
    {
        syncCoordinator = std::make_unique<PrivateCloudSyncCoordinator>();
        viewModel = std::make_unique<ViewModel>(
            nullptr, defaults, pasteboard, false, *syncCoordinator,
            [this] { return PelloraPermissionSnapshot{pasteAllowed, pasteAllowed, false}; },
            [] {}, [] { return true; }, std::make_unique<NoImageAnalysis>(),
            ViewModelEnvironment{clock, clock, fileSystem, analytics, announcer, workspace,
                                 applications, desktopOpener, loginItem});
        paster = std::make_unique<KeyEventPaster>(
            [] { return true; },
            [this](PasteChord chord, const KeyEventPaster::ClipboardWrite &write,
                   KeyEventPaster::Completion done) {
                if (write && !write())
                    return done(false);
                ++pastesPosted;
                chords.append(chord);
                pastedWhileFrontmost.append(applications.frontmostApplication());
                done(true);
            },
            [](int, int, PasteChord, const KeyEventPaster::ClipboardWrite &write,
               KeyEventPaster::Completion done) { done(!write || write()); },
            [](const KeyEventPaster::ClipboardWrite &write, KeyEventPaster::Completion done) {
                const bool wrote = !write || write();
                if (done)
                    done(wrote);
            });
        paster->setPasteChordSource(
            [this] { return pasteChordFor(applications.frontmostApplication()); });
        paster->setPrimarySelectionOffer([this] { return pasteboard.offerAsPrimarySelection(); });
        keyboard.setKeyRepeatTiming({0.5, 0.05});
        controller = std::make_unique<ClipboardMenuController>(
            *viewModel, *paster, servicesWith(clock, clock, &hotKeys, &keyboard), true, true);
        editor = applications.launch({.bundleIdentifier = u"org.gnome.TextEditor"_qs,
                                      .linuxNames = {u"gnome-text-editor"_qs},
                                      .processIdentifier = 2000});
        applications.bringToFront(editor);
    }

    ClipboardMenuController::Services servicesWith(const Clock &controllerClock,
                                                   Scheduler &scheduler, HotKeyCenter *center,
                                                   KeyState *keyState)
    {
        ClipboardMenuController::Services services{
            controllerClock, scheduler, applications, announcer, &analytics, center, keyState,
            [] {}};
        services.keyStrokes = &keyStrokes;
        services.keyLayout = &keyboard;
        return services;
    }

    ClipboardItem textItem(const QString &text)
    {
        return ClipboardItem({.id = QUuid::createUuid(),
                              .createdAt = clock.now(),
                              .title = text,
                              .items = {ClipboardPayloadItem({ClipboardRepresentation(
                                  PasteboardType::string, text.toUtf8())})}});
    }

    QString clipboardText() const
    {
        const auto items = pasteboard.items();
        if (!items || items->isEmpty())
            return {};
        return items->first().string(PasteboardType::string).value_or(QString());
    }

    void openPicker()
    {
        controller->togglePopoverFromStatusItem();
        // Pellora takes the front while the picker is shown.
        applications.bringToFront(applications.currentApplication());
    }

    FaultInjectingFileSystem fileSystem;
    ManualClock clock;
    InMemoryHotKeyCenter hotKeys;
    RecordingKeyboard keyboard{clock};
    InMemoryPermissionProvider permissions;
    KeyStrokePoster keyStrokes{keyboard, keyboard, permissions, clock};
    InMemoryDefaultsStore defaults;
    InMemoryPasteboard pasteboard{QStringLiteral("pellora.controller.test")};
    RecordingAnalyticsClient analyticsClient;
    PelloraNetworkActivityMonitor networkMonitor;
    PelloraAnalytics analytics;
    RecordingAccessibilityAnnouncer announcer;
    InMemoryWorkspace workspace;
    InMemoryRunningApplications applications;
    RecordingDesktopOpener desktopOpener;
    InMemoryLoginItem loginItem;
    std::unique_ptr<PrivateCloudSyncCoordinator> syncCoordinator;
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<KeyEventPaster> paster;
    std::unique_ptr<ClipboardMenuController> controller;
    RunningApplication editor;
    bool pasteAllowed = true;
    int pastesPosted = 0;
    QList<std::optional<RunningApplication>> pastedWhileFrontmost;
    // The chord of each paste posted.
    QList<PasteChord> chords;
};

} // namespace pellora::test
