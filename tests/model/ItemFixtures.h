#pragma once

// Small builders for the item-model tests: representations, payload items and items.

#include "model/ClipboardItem.h"
#include "platform/image/ImageFixtures.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <initializer_list>
#include <ostream>

namespace pellora::itemfixtures {

inline ClipboardRepresentation representation(const QString &type, const QByteArray &bytes)
{
    return ClipboardRepresentation(type, bytes);
}

inline ClipboardRepresentation text(const QString &string)
{
    return representation(PasteboardType::string, string.toUtf8());
}

inline ClipboardRepresentation fileUrl(const QString &urlText)
{
    return representation(PasteboardType::fileURL, urlText.toUtf8());
}

// A representation that records a byte count and hash but whose bytes cannot be loaded: its
// backing file does not exist.
inline ClipboardRepresentation unloadable(const QString &type, qint64 byteCount,
                                          const QString &contentHash)
{
    return ClipboardRepresentation(
        type, byteCount, contentHash, std::nullopt,
        QUrl::fromLocalFile(QStringLiteral("/nonexistent/pellora-test/0-0.blob")));
}

inline ClipboardPayloadItem payload(std::initializer_list<ClipboardRepresentation> reps)
{
    return ClipboardPayloadItem(QList<ClipboardRepresentation>(reps));
}

inline ClipboardItem item(QList<ClipboardPayloadItem> items,
                          ClipboardItem::Kind kind = ClipboardItem::Kind::text,
                          const QString &title = QStringLiteral("Title"))
{
    return ClipboardItem({
        .id = QUuid::fromString(QStringLiteral("{6f1c2e8a-3b4d-4e5f-8a9b-0c1d2e3f4a5b}")),
        .createdAt = Date{700000000.25},
        .kind = kind,
        .title = title,
        .items = std::move(items),
    });
}

// Every optional field present and every flag set; no payload.
inline ClipboardItem::Fields allFieldsSet()
{
    return {
        .id = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}")),
        .createdAt = Date{700000000.125},
        .lastCopiedAt = Date{700000100.5},
        .lastUsedAt = Date{700000200.75},
        .kind = ClipboardItem::Kind::content,
        .title = "T",
        .subtitle = "Sub",
        .note = "Note",
        .editedText = "Edit",
        .recognizedText = "Rec",
        .recognizedQRPayloads = {"q1", "q2"},
        .imageAnalysisCompleted = true,
        .snippet = SnippetDefinition{"F", "K", "Tmpl", true},
        .sourceApplicationName = "App",
        .sourceApplicationBundleIdentifier = "org.app",
        .sourceApplicationIconReference = "IconReference",
        .isPinned = true,
        .items = {},
    };
}

using imagefixtures::encoded;
using imagefixtures::samplePicture;

} // namespace pellora::itemfixtures

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QUrl &url, std::ostream *stream)
{
    *stream << '<' << url.toString().toStdString() << '>';
}
