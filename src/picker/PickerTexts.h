#pragma once

#include <QStringView>

namespace pellora::pickerTexts {

// Every fixed text of the picker's parts, as the user sees it. Key combinations are written
// the Linux way ("Ctrl+K"); "%1" stands for a number or a name.

// Header.
inline constexpr QStringView productTitle = u"Pellora";
inline constexpr QStringView oneClip = u"1 clip";
inline constexpr QStringView manyClips = u"%1 clips";
inline constexpr QStringView privacyControls = u"Privacy controls";
inline constexpr QStringView privacyControlsIgnoring =
    u"Privacy controls, next copy will be ignored";
inline constexpr QStringView resumeImmediately = u"Resume Immediately";
inline constexpr QStringView ignoreNextCopy = u"Ignore Next Copy";

// Automatic paste availability: titles and explanations.
inline constexpr QStringView readyTitle = u"Ready to Paste";
inline constexpr QStringView readyExplanation =
    u"Pellora can return to the previous app and paste the selected item.";
inline constexpr QStringView accessibilityRequiredTitle = u"Allow Automatic Pasting";
inline constexpr QStringView accessibilityRequiredExplanation =
    u"Pellora pastes with Ctrl+V sent through XTEST, which this session does not offer. "
    u"Clipboard monitoring remains local and does not need it.";
inline constexpr QStringView restartRequiredTitle = u"Checking Key Posting";
inline constexpr QStringView restartRequiredExplanation =
    u"Pellora reaches the X server, but key posting through XTEST is not available yet. "
    u"Choose Check Key Posting Again in a moment; quitting should not be necessary.";
inline constexpr QStringView secureInputTitle = u"Keyboard Input Is Protected";
inline constexpr QStringView secureInputExplanation =
    u"Another app has enabled Secure Input, usually for a password field. Switch to a normal "
    u"text field, then try Pellora again.";

// Permission placeholder.
inline constexpr QStringView placeholderAccessibilityPrefix = u"Automatic paste unavailable. ";
inline constexpr QStringView allowAccessibility = u"Check Key Posting Again";
inline constexpr QStringView continueCopyOnly = u"Continue in Copy-Only Mode";
inline constexpr QStringView copyOnlyNote =
    u"Copy-only mode restores the item, then you press Ctrl+V yourself.";

// Empty states.
inline constexpr QStringView noClipsTitle = u"No clips yet";
inline constexpr QStringView noClipsExplanation =
    u"Copy text, images, or files and they will appear here.";
inline constexpr QStringView pausedTitle = u"Monitoring is paused";
inline constexpr QStringView pausedExplanation =
    u"Resume monitoring in settings to collect new clips.";
inline constexpr QStringView noMatchesTitle = u"No Matching Clips";
inline constexpr QStringView noMatchesExplanation = u"Try another search or reset the filters.";

// Rows.
inline constexpr QStringView resultNumber = u"Result %1";
inline constexpr QStringView shortcutNumber = u"Shortcut %1";
inline constexpr QStringView fromApplication = u"From %1";
inline constexpr QStringView itemCount = u"%1 items";
inline constexpr QStringView missingFile = u"Missing file, paste unavailable";
inline constexpr QStringView pinned = u"Pinned";
inline constexpr QStringView snippet = u"Snippet";
inline constexpr QStringView containsRecognizedText = u"Contains recognized text";
inline constexpr QStringView selected = u"Selected";
inline constexpr QStringView rowHint = u"Press Return to paste or Ctrl+K for actions";
inline constexpr QStringView rowHintAccessibilityMode =
    u"Press Return to paste. Press the Menu key for more actions.";
// The shortcut badge while a search is typed: the number keys then need Alt.
inline constexpr QStringView alternateShortcut = u"Alt+%1";

// List.
inline constexpr QStringView pinnedSection = u"Pinned";
inline constexpr QStringView recentSection = u"Recent";
inline constexpr QStringView itemActions = u"Item actions";

// Footer.
inline constexpr QStringView openSettings = u"Open Settings";
inline constexpr QStringView openSettingsShortcut = u"Ctrl+S";
inline constexpr QStringView quitPellora = u"Quit Pellora";
inline constexpr QStringView quitPelloraShortcut = u"Ctrl+Q";

// Search field and filter menu.
inline constexpr QStringView searchPlaceholder = u"Search clipboard history";
inline constexpr QStringView holdModePlaceholder = u"Hold mode — use ↑ and ↓ to select";
inline constexpr QStringView clearSearch = u"Clear search";
inline constexpr QStringView filters = u"Filters";
inline constexpr QStringView filtersActive = u"Filters, %1 active";
inline constexpr QStringView editActiveFilters = u"Edit active filters";
inline constexpr QStringView filterHistory = u"Filter clipboard history";
inline constexpr QStringView typeLabel = u"Type: %1";
inline constexpr QStringView sourceLabel = u"Source: %1";
inline constexpr QStringView ageLabel = u"Age: %1";
inline constexpr QStringView pinnedLabel = u"Pinned: %1";
inline constexpr QStringView all = u"All";
inline constexpr QStringView anyTime = u"Any time";
inline constexpr QStringView any = u"Any";
inline constexpr QStringView contentType = u"Content Type";
inline constexpr QStringView allTypes = u"All Types";
inline constexpr QStringView sourceApplication = u"Source Application";
inline constexpr QStringView allApplications = u"All Applications";
inline constexpr QStringView age = u"Age";
inline constexpr QStringView pinnedStatus = u"Pinned Status";
inline constexpr QStringView resetAllFilters = u"Reset All Filters";
inline constexpr QStringView anyDate = u"Any Date";
inline constexpr QStringView pastDay = u"Past Day";
inline constexpr QStringView pastWeek = u"Past Week";
inline constexpr QStringView pastMonth = u"Past Month";
inline constexpr QStringView pastYear = u"Past Year";
inline constexpr QStringView allItems = u"All Items";
inline constexpr QStringView pinnedOption = u"Pinned";
inline constexpr QStringView unpinnedOption = u"Unpinned";
inline constexpr QStringView unknownSource = u"Unknown Source";

// Picker root.
inline constexpr QStringView oneResult = u"1 result";
inline constexpr QStringView manyResults = u"%1 results";
inline constexpr QStringView errorPrefix = u"Error. ";
inline constexpr QStringView deletePinnedTitle = u"Delete pinned item?";
inline constexpr QStringView deletePinnedMessage =
    u"Pinned items are protected from automatic cleanup. This removes the selected item and all "
    u"of its stored representations.";
inline constexpr QStringView cancel = u"Cancel";
inline constexpr QStringView deleteButton = u"Delete";

// Preview pane.
inline constexpr QStringView previewOf = u"Preview of %1";
inline constexpr QStringView metadataSeparator = u" \u00B7 ";
inline constexpr QStringView referencedFileMissing = u"Referenced File Missing";
inline constexpr QStringView missingFileDescription =
    u"The complete transaction cannot be copied or pasted because %1 no longer exists.";
inline constexpr QStringView aReferencedFile = u"a referenced file";
inline constexpr QStringView imagePreviewOf = u"Image preview of %1";
inline constexpr QStringView recognizedTextBelow = u"Recognized text is available below.";
inline constexpr QStringView noTextDescription = u"No text description is available.";
inline constexpr QStringView filePreviewOf = u"File preview of %1";
inline constexpr QStringView richTextPreviewOf = u"Rich text preview of %1";
inline constexpr QStringView unableToPreviewRichText = u"Unable to preview rich text.";
inline constexpr QStringView noSafePreview = u"No Safe Preview";
inline constexpr QStringView noSafePreviewDescription =
    u"The original formats remain available for copying.";
// The heading over the items of one copy: its files, or its items of other kinds.
inline constexpr QStringView transactionFiles = u"Files";
inline constexpr QStringView transactionItems = u"Items";
inline constexpr QStringView recognizingImageText =
    u"Recognizing image text on this computer\u2026";
inline constexpr QStringView imageRecognitionFailed = u"Image recognition failed: %1";
inline constexpr QStringView retry = u"Retry";
inline constexpr QStringView recognizedText = u"Recognized Text";
inline constexpr QStringView copyRecognizedText = u"Copy Recognized Text";
inline constexpr QStringView smartContent = u"Smart Content";
inline constexpr QStringView copyAlternate = u"Copy %1";
inline constexpr QStringView open = u"Open";
inline constexpr QStringView copy = u"Copy";
inline constexpr QStringView destination = u"Destination";
inline constexpr QStringView note = u"Note";
// Shown under a text preview that was cut short; the whole text stays in the item.
inline constexpr QStringView previewTruncated =
    u"Showing the first %1 characters of %2.";

// Edit sheet.
inline constexpr QStringView editTitle = u"Edit Clipboard Item";
inline constexpr QStringView name = u"Name";
inline constexpr QStringView optionalNote = u"Optional note";
inline constexpr QStringView editedTextExplanation =
    u"Text used the next time this item is copied or pasted";
inline constexpr QStringView save = u"Save";

// Transform sheet.
inline constexpr QStringView transformTitle = u"Transform Text";
inline constexpr QStringView transformation = u"Transformation";
inline constexpr QStringView transformNote =
    u"The stored clip is never changed. Review the result before copying or pasting.";
inline constexpr QStringView original = u"Original";
inline constexpr QStringView result = u"Result";
inline constexpr QStringView copyResult = u"Copy Result";
inline constexpr QStringView pasteResult = u"Paste Result";

// Snippet sheet.
inline constexpr QStringView editSnippet = u"Edit Snippet";
inline constexpr QStringView createSnippet = u"Create Snippet";
inline constexpr QStringView snippetTitle = u"Title";
inline constexpr QStringView folderOptional = u"Folder (optional)";
inline constexpr QStringView keywordOptional = u"Expansion keyword (optional)";
inline constexpr QStringView allowExpansion = u"Allow keyword expansion";
inline constexpr QStringView snippetHelp =
    u"Safe placeholders: {{date}}, {{time}}, {{clipboard}}, and {{cursor}}. Expansion is blocked "
    u"in secure text fields and excluded applications.";
inline constexpr QStringView removeSnippet = u"Remove Snippet";
inline constexpr QStringView saveSnippet = u"Save Snippet";

// Paste queue.
inline constexpr QStringView pasteQueue = u"Paste Queue";
inline constexpr QStringView pastesNext = u"Ctrl+Alt+Super+V pastes next";
inline constexpr QStringView reset = u"Reset";
inline constexpr QStringView queuePosition = u"Queue position %1, %2";
inline constexpr QStringView moveEarlier = u"Move %1 earlier";
inline constexpr QStringView moveLater = u"Move %1 later";
inline constexpr QStringView removeFromQueue = u"Remove %1 from queue";

} // namespace pellora::pickerTexts
