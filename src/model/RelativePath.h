#pragma once

#include "model/SpelledText.h"

#include <QString>
#include <QStringView>
#include <QUuid>
#include <array>
#include <cstdint>
#include <optional>

namespace pellora {

// The blob of a clip's history folder: the clip and the positions of the payload item and of
// the representation.
struct BlobName {
    QUuid clipID;
    std::uint32_t payloadIndex = 0;
    std::uint32_t representationIndex = 0;

    friend bool operator==(const BlobName &, const BlobName &) = default;
};

// A blob spelt "Blobs/<ID>/<i>-<j>.blob", the identifier in upper case, the positions in
// decimal without leading zeros.
struct BlobPathSpelling {
    using Value = BlobName;
    using TextBuffer = std::array<char16_t, 80>;

    template <typename Text> static std::optional<Value> read(Text text);
    static QStringView spell(const Value &blob, TextBuffer &buffer);
    static std::size_t hash(const Value &blob, std::size_t seed);
};

// A file's path below a folder. The history names nearly every file it keeps by its blob
// ("Blobs/<ID>/<i>-<j>.blob"): such a path is held as the blob and spelt when asked for, so that
// thousands of clips do not each hold its text; any other text is held as it was.
using RelativePath = SpelledText<BlobPathSpelling>;

// The relative path of blob j of payload item i of a clip: "Blobs/<ID>/<i>-<j>.blob". Only the
// identifier and the two positions make up the name.
RelativePath blobRelativePath(const QUuid &clipID, qsizetype payloadIndex,
                              qsizetype representationIndex);
// The clip of a path of the blob form; none for any other text.
std::optional<QUuid> blobClipID(const RelativePath &path);
// "<i>-<j>.blob": the file name of a blob in its clip's folder.
QString blobFileName(qsizetype payloadIndex, qsizetype representationIndex);

} // namespace pellora
