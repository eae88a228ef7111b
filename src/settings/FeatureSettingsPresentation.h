#pragma once

#include "model/ClipboardImageAnalysis.h"
#include "model/PrivacyModels.h"

#include <QList>
#include <QString>
#include <QStringView>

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

} // namespace pellora
