#pragma once

#include "model/ClipboardImageAnalysis.h"
#include "model/PrivacyModels.h"
#include "platform/accessibilitybus/AccessibilityBus.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// The Features pane's own words.
namespace FeatureSettingsTexts {
inline constexpr QStringView recognizeText = u"Recognize Text and QR Codes in Images";
inline constexpr QStringView recognitionExplanation =
    u"Uses Tesseract entirely on this computer. Originals are never replaced, and recognition "
    u"runs after capture on a utility-priority task.";
inline constexpr QStringView recognitionMode = u"Recognition Mode";
inline constexpr QStringView pasteNextShortcut = u"Paste Next Shortcut";
// The Paste Next hot key is fixed: Ctrl+Alt+Super+V.
inline constexpr QStringView pasteNextShortcutValue = u"Ctrl+Alt+Super+V";
inline constexpr QStringView appendNewline = u"Append Newline After Queued Text";
inline constexpr QStringView queueExplanation =
    u"Queue order is temporary and stays only in memory. Pellora ignores its own queued "
    u"clipboard writes.";
inline constexpr QStringView enableSnippetExpansion = u"Enable Snippet Keyword Expansion";
inline constexpr QStringView snippetExplanation =
    u"Expansion requires the accessibility bus, never runs in detected secure text fields, and "
    u"supports {{date}}, {{time}}, {{clipboard}}, and {{cursor}}. Pellora does not control "
    u"other applications beyond typing the snippet.";
// Which programs show their fields on the accessibility bus only when asked to, and how.
inline constexpr QStringView snippetApplications =
    u"Keywords expand only in fields that a program shows on the accessibility bus; Pellora "
    u"takes any other field for a password field. Chromium and Google Chrome show theirs when "
    u"started with --force-renderer-accessibility, LibreOffice with its GTK back end (package "
    u"libreoffice-gtk3), Qt programs once the bus is turned on (see the README).";
inline constexpr QStringView snippetPermissionWarning =
    u"Expansion posts keys through XTEST, which this session does not offer (see General).";
inline constexpr QStringView snippetPermissionWarningSymbol = u"exclamationmark.triangle.fill";
inline constexpr QStringView accessibilityBusOff =
    u"The accessibility bus is off, so keywords are not expanded. Turn it on with the command "
    u"below, then log out and in again: programs join the bus only when they start.";
inline constexpr QStringView accessibilityBusNotInstalled =
    u"The accessibility bus is not installed, so keywords are not expanded. Install the package "
    u"at-spi2-core, turn the bus on with the command below, then log out and in again: programs "
    u"join the bus only when they start.";
// GNOME keeps the switch in its settings; the accessibility service follows that key.
inline constexpr QStringView gnomeAccessibilityBusCommand =
    u"gsettings set org.gnome.desktop.interface toolkit-accessibility true";
// Elsewhere the service itself is told; it keeps the choice for the next login.
inline constexpr QStringView accessibilityBusCommand =
    u"busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true";
inline constexpr QStringView expansionExclusions = u"Expansion Exclusions";
inline constexpr QStringView addApplication = u"Add Application\u2026";
inline constexpr QStringView remove = u"Remove";
} // namespace FeatureSettingsTexts

// The choices of the Recognition Mode picker, in order.
struct RecognitionModeChoice {
    OCRRecognitionMode mode;
    QString title;
};
const QList<RecognitionModeChoice> &recognitionModeChoices();

// Expansion is switched on but cannot type: the pane warns until both grants are there.
bool showsSnippetPermissionWarning(bool snippetExpansionEnabled,
                                   const PelloraPermissionSnapshot &permissions);

// What the snippet panel says while expansion is on but the accessibility bus is not.
struct AccessibilityBusNotice {
    QString text;
    // The command that turns the bus on for this desktop.
    QString command;
    bool operator==(const AccessibilityBusNotice &) const = default;
};

// None while expansion is off or the bus is on. `currentDesktop` is $XDG_CURRENT_DESKTOP, the
// desktop's names separated by colons.
std::optional<AccessibilityBusNotice> accessibilityBusNotice(bool snippetExpansionEnabled,
                                                             AccessibilityBusState bus,
                                                             QStringView currentDesktop);

} // namespace pellora
