#pragma once

#include "model/ClipboardItem.h"
#include "model/SmartContent.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <optional>

namespace pellora {

class ViewModel;

// What the preview pane shows of an item, apart from its widgets.

// The content preview, by the first rule that applies.
enum class PreviewContentKind { missingFile, image, file, richText, plainText, none };
// plainText: the item's plain text, read once by the caller (it can be megabytes).
// imageDecodes: whether the item's first image can be shown (false once decoding found none);
// rich text is previewed from RTF only, so an item with HTML and no RTF shows its plain text.
PreviewContentKind previewContentKind(const ClipboardItem &item,
                                      const std::optional<QList<QUrl>> &missingFiles,
                                      const std::optional<QString> &plainText,
                                      bool imageDecodes = true);

// Kind word, date and time, source application and "<n> items" for a transaction of several,
// joined by " · ".
QString previewMetadataLine(const ClipboardItem &item, const QLocale &locale = QLocale());
// "The complete transaction cannot be copied or pasted because <path> no longer exists."
QString missingFileDescription(const QList<QUrl> &missingFiles);

// How much of a long text the pane lays out: a prefix keeps a text of many megabytes from
// freezing the picker; the whole text stays in the item.
inline constexpr qsizetype previewTextLimit = 100'000;
struct PreviewText {
    QString text;
    // The length of the whole text, when only a prefix is shown.
    std::optional<qsizetype> truncatedFrom;
};
PreviewText previewText(const QString &text, qsizetype limit = previewTextLimit);
// The RTF document's text, or "Unable to preview rich text." when it cannot be read.
QString richTextPreview(const QByteArray &rtf);

// The recognition line: the progress line wins over an old failure of the same item.
struct RecognitionLine {
    enum class State { none, inProgress, failed };
    State state = State::none;
    // "Image recognition failed: <error>" for a failure.
    QString text;
};
RecognitionLine recognitionLine(const ViewModel &viewModel, const QUuid &id);

// The detected values: in the item's plain text, else in its recognized text (the shown prefix
// of a long one), with its QR payloads.
QList<SmartContentMatch> previewSmartContent(const ClipboardItem &item,
                                             const std::optional<QString> &plainText);
// The web address the item stands for; a text longer than the shown prefix is no address.
std::optional<QUrl> previewDestination(const ClipboardItem &item,
                                       const std::optional<QString> &plainText);
// The symbol of each kind of detected value.
QString smartContentSymbol(SmartContentKind kind);
// The buttons of a detected value besides "Copy".
struct SmartContentButtons {
    // "Copy <alternate>" when the value has another written form.
    std::optional<QString> copyAlternateTitle;
    // "Open": web addresses and QR codes that are http or https addresses only.
    bool open = false;
};
SmartContentButtons smartContentButtons(const SmartContentMatch &match);

} // namespace pellora
