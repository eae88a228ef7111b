#pragma once

#include <QSize>
#include <QString>

namespace pellora {

// The picker root's sizes and rules, apart from its widgets.

// The main column, the preview pane and the height, in logical pixels: 400, 340 and 430, or
// 480, 380 and 520 in accessibility mode.
int pickerMainColumnWidth(bool accessibilityMode);
int pickerPreviewWidth(bool accessibilityMode);
int pickerHeight(bool accessibilityMode);
// The root's fixed size: the main column, plus a one-pixel divider and the preview pane while
// the preview is asked for (also when no item is selected to fill it).
QSize pickerRootSize(bool accessibilityMode, bool previewPresented);
// The paste-queue panel's greatest height.
inline constexpr int pasteQueueMaximumHeight = 118;

// What Escape does in accessibility mode: the first step that applies, and only that one.
enum class ExitStep { closePreview, closeActionMenu, clearSearch, dismiss };
ExitStep exitStep(bool previewPresented, bool actionMenuPresented, const QString &searchQuery);

// "1 result", else "<n> results" (0 included).
QString resultCountText(qsizetype count);
// "Error. " followed by the message.
QString spokenErrorText(const QString &message);

} // namespace pellora
