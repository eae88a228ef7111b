#include "picker/PreviewPresentation.h"

#include "picker/PickerTexts.h"
#include "platform/rtf/Rtf.h"
#include "platform/text/DateText.h"
#include "viewmodel/ViewModel.h"
#include "viewmodel/WebAddress.h"

namespace pellora {

PreviewContentKind previewContentKind(const ClipboardItem &item,
                                      const std::optional<QList<QUrl>> &missingFiles,
                                      const std::optional<QString> &plainText, bool imageDecodes)
{
    if (missingFiles)
        return PreviewContentKind::missingFile;
    // Deciding on the representation avoids decoding a large picture here; the pane decodes
    // it on a worker and asks again with imageDecodes false when nothing decodes.
    if (imageDecodes && !item.imageRepresentations().isEmpty())
        return PreviewContentKind::image;
    if (!item.fileURLs().isEmpty())
        return PreviewContentKind::file;
    if (item.rtfData())
        return PreviewContentKind::richText;
    if (plainText)
        return PreviewContentKind::plainText;
    return PreviewContentKind::none;
}

QString previewMetadataLine(const ClipboardItem &item, const QLocale &locale)
{
    QStringList parts{ClipboardItem::kindRawValue(item.kind()),
                      formattedDate(item.lastCopiedAt(), DateTextStyle::abbreviated,
                                    DateTextStyle::shortened, locale)};
    if (item.sourceApplicationName())
        parts.append(*item.sourceApplicationName());
    if (item.items().size() > 1)
        parts.append(pickerTexts::itemCount.toString().arg(item.items().size()));
    return parts.join(pickerTexts::metadataSeparator);
}

QString missingFileDescription(const QList<QUrl> &missingFiles)
{
    const QString file = missingFiles.isEmpty() ? pickerTexts::aReferencedFile.toString()
                                                : missingFiles.first().toLocalFile();
    return pickerTexts::missingFileDescription.toString().arg(file);
}

PreviewText previewText(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return {text, std::nullopt};
    qsizetype end = limit;
    // Never cut a surrogate pair in two.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return {text.left(end), text.size()};
}

QString richTextPreview(const QByteArray &rtf)
{
    const std::optional<QString> text = rtf::rtfPlainText(rtf);
    return text ? *text : pickerTexts::unableToPreviewRichText.toString();
}

RecognitionLine recognitionLine(const ViewModel &viewModel, const QUuid &id)
{
    if (viewModel.imageAnalysisInProgress().contains(id))
        return {RecognitionLine::State::inProgress, pickerTexts::recognizingImageText.toString()};
    const auto error = viewModel.imageAnalysisErrors().constFind(id);
    if (error != viewModel.imageAnalysisErrors().cend())
        return {RecognitionLine::State::failed,
                pickerTexts::imageRecognitionFailed.toString().arg(*error)};
    return {};
}

QList<SmartContentMatch> previewSmartContent(const ClipboardItem &item,
                                             const std::optional<QString> &plainText)
{
    std::optional<QString> text = plainText;
    if (!text)
        text = item.recognizedText();
    // Detection reads what the pane shows: a text of megabytes is searched in its prefix.
    if (text)
        text = previewText(*text).text;
    return detectSmartContent(text, item.recognizedQRPayloads());
}

std::optional<QUrl> previewDestination(const ClipboardItem &item,
                                       const std::optional<QString> &plainText)
{
    if (plainText && plainText->size() > previewTextLimit)
        return std::nullopt;
    return item.webURL();
}

QString smartContentSymbol(SmartContentKind kind)
{
    switch (kind) {
    case SmartContentKind::url:
        return u"link"_qs;
    case SmartContentKind::email:
        return u"envelope"_qs;
    case SmartContentKind::phone:
        return u"phone"_qs;
    case SmartContentKind::color:
        return u"paintpalette"_qs;
    case SmartContentKind::json:
        return u"curlybraces"_qs;
    case SmartContentKind::qrCode:
        return u"qrcode"_qs;
    }
    return {};
}

SmartContentButtons smartContentButtons(const SmartContentMatch &match)
{
    SmartContentButtons buttons;
    if (match.alternateValue)
        buttons.copyAlternateTitle =
            pickerTexts::copyAlternate.toString().arg(*match.alternateValue);
    // The same check the view model applies before opening anything: http and https only.
    buttons.open =
        (match.kind == SmartContentKind::url || match.kind == SmartContentKind::qrCode) &&
        webAddress(match.value).has_value();
    return buttons;
}

} // namespace pellora
