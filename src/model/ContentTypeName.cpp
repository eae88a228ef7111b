#include "model/ContentTypeName.h"

#include "platform/pasteboard/PasteboardType.h"

#include <QHash>

namespace pellora {

namespace {

// Every content name a message shows, in one place.
struct ContentTypeNameTexts {
    // Content of a type without a name of its own: its type as the clipboard names it.
    QString otherContent = QStringLiteral("%1 content");
    QHash<QString, QString> names{
        {PasteboardType::string, QStringLiteral("text")},
        {PasteboardType::rtf, QStringLiteral("rich text")},
        {PasteboardType::html, QStringLiteral("HTML")},
        {PasteboardType::fileURL, QStringLiteral("file list")},
        {PasteboardType::url, QStringLiteral("link")},
        {PasteboardType::png, QStringLiteral("PNG image")},
        {PasteboardType::tiff, QStringLiteral("TIFF image")},
        {PasteboardType::jpeg, QStringLiteral("JPEG image")},
        {PasteboardType::heic, QStringLiteral("HEIC image")},
        {PasteboardType::heif, QStringLiteral("HEIF image")},
        {PasteboardType::gif, QStringLiteral("GIF image")},
        {PasteboardType::webp, QStringLiteral("WebP image")},
        {PasteboardType::pdf, QStringLiteral("PDF document")},
    };
};

const ContentTypeNameTexts &texts()
{
    static const ContentTypeNameTexts table;
    return table;
}

} // namespace

QString contentTypeName(const QString &type)
{
    return texts().names.value(type, texts().otherContent.arg(type));
}

} // namespace pellora
