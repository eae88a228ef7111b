#pragma once

#include "platform/json/JsonPullReader.h"
#include "storage/StoredClip.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellora {

// Reads stored clips straight from the bytes of a manifest or journal into their records: no
// JSON value is built for them, and each text is made once from its UTF-8. Texts that many
// clips repeat (pasteboard types, source applications, subtitles) are kept as one shared copy
// each across every clip one reader reads.
//
// A clip is read exactly as a JSON value of it would be decoded: unknown keys are ignored,
// optional keys read as absent when missing or null, a repeated key takes its last value, and
// the first fault in the order id, createdAt, lastCopiedAt, lastUsedAt, kind, title, subtitle,
// note, editedText, recognizedText, recognizedQRPayloads, imageAnalysisCompleted, snippet,
// sourceApplicationName, sourceApplicationBundleIdentifier, sourceApplicationIconReference,
// isPinned, searchIndex, searchIndexFile, contentFingerprint, items is thrown as a
// json::JsonDecodingError once the whole clip has been read (a fault of JSON syntax inside it is
// thrown as JsonParseError first, where it is found).
class StoredClipReader {
public:
    StoredClipReader();

    // Reads the value at the reader's position as a clip.
    StoredClip read(json::JsonPullReader &reader);
    // Reads an array of clips, all or nothing. A value other than an array throws
    // typeMismatch(key, "array").
    QList<StoredClip> readList(json::JsonPullReader &reader, std::string_view key);

    // The shared copy of a text, made from its UTF-8 the first time it is seen.
    QString sharedText(std::string_view utf8);

private:
    StoredRepresentation readRepresentation(json::JsonPullReader &reader);
    StoredPayloadItem readPayloadItem(json::JsonPullReader &reader);
    StoredSearchTextFile readSearchTextFile(json::JsonPullReader &reader);
    ClipboardItem::Kind readKind(json::JsonPullReader &reader);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view utf8) const
        {
            return std::hash<std::string_view>()(utf8);
        }
    };
    // By their UTF-8, found without making a key.
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_sharedTexts;
    std::array<QByteArray, ClipboardItem::allKinds.size()> m_kindNames;
};

} // namespace pellora
