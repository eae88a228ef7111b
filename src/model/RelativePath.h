#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace pellora {

// A file's path below a folder. The history names nearly every file it keeps
// "Blobs/<ID>/<i>-<j>.blob" (the clip's identifier, the positions of the payload item and of
// the representation): a path of exactly that form is held as those three and spelt when asked
// for, so that thousands of clips do not each hold its text; any other text is held as it was.
// Either way it gives back and compares as the same text.
class RelativePath {
public:
    // Room for the longest path of the blob form.
    using TextBuffer = std::array<char16_t, 80>;

    // The empty path.
    RelativePath() = default;
    // Any text, as a manifest or a caller gives it.
    RelativePath(const QString &text);
    // The same from the UTF-8 of a text.
    static RelativePath fromUtf8(std::string_view utf8);
    // "Blobs/<ID>/<i>-<j>.blob", the identifier in upper case.
    static RelativePath ofBlob(const QUuid &clipID, qsizetype payloadIndex,
                               qsizetype representationIndex);

    QString toString() const;
    // The text, spelt into the caller's buffer for the blob form: nothing is allocated.
    QStringView text(TextBuffer &buffer) const;
    bool isEmpty() const;
    // The clip of a path of the blob form; none for any other text.
    std::optional<QUuid> blobClipID() const;

    friend bool operator==(const RelativePath &, const RelativePath &) = default;

private:
    struct Blob {
        QUuid clipID;
        std::uint32_t payloadIndex = 0;
        std::uint32_t representationIndex = 0;
        friend bool operator==(const Blob &, const Blob &) = default;
    };
    explicit RelativePath(Blob blob) : m_form(blob) {}

    std::variant<QString, Blob> m_form;
};

// "<i>-<j>.blob": the file name of a blob in its clip's folder.
QString blobFileName(qsizetype payloadIndex, qsizetype representationIndex);

} // namespace pellora
