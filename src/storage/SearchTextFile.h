#pragma once

#include "model/SearchText.h"
#include "platform/filesystem/FileSystem.h"
#include "storage/StoredClip.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace pellora {

// A clip's search text kept in a file of its own once it is long. The folded text of a large
// copy is as long as the copy: held in the history's records, it would be written again by
// every whole write of the history (the manifest, its recovery copy, the newest clips), so that
// each copy would cost what every large clip of the history holds, and a start would read it in
// every one of them. In a file of the clip's folder, "Blobs/<ID>/search-<the first 16 digits of
// its SHA-256>.txt" as UTF-8, it is written once, with the clip's other files, and the records
// name the file (StoredSearchTextFile). A changed text takes a new name, so that the file a
// saved record names is never rewritten.
//
// The file only saves work: a clip's search text can always be made again from its fields and
// its payload. A file that is missing, damaged or not named as the store names it is no error:
// its clip is read without the text, which is then computed as for a clip stored without one,
// and the next save keeps it again.
class SearchTextFile {
public:
    // Search texts of at least this many UTF-16 code units are kept in a file.
    static constexpr qsizetype shortestKeptApart = 16 * 1024;

    // Whether the text is kept in a file: long, and well-formed (its UTF-8 gives it back whole).
    static bool keepsApart(const SearchText &searchText);
    // Whether the clip's search text is kept in a file and the clip names none yet.
    static bool isDueFor(const StoredClip &clip);

    // The file of a clip's search text: its name in the clip's folder and its bytes, and the
    // record that names it.
    struct Contents {
        NewFile file;
        StoredSearchTextFile record;
    };
    static Contents of(const QUuid &clipID, const SearchText &searchText);

    // Whether the name is one the store gives such a file: "search-", 16 lower-case hexadecimal
    // digits, ".txt".
    static bool isFileName(QStringView name);

    // Whether the file at path holds the bytes the record gives; never throws.
    static bool holds(const FileSystem &fileSystem, const QString &path,
                      const StoredSearchTextFile &record);

    // Reads the texts of the clips that name a file and hold no text, several files side by
    // side. A clip whose file cannot be read, holds other bytes than its record gives or is not
    // named as the store names it for the clip loses the record and stays without a text.
    static void readTexts(QList<StoredClip> &clips, const QString &rootPath,
                          const FileSystem &fileSystem);

private:
    // "Blobs/<ID>/search-<the first 16 digits of the hash>.txt".
    static RelativePath relativePath(const QUuid &clipID, const ContentHash &hash);
    static std::optional<SearchText> textOf(const StoredSearchTextFile &record, const QUuid &clipID,
                                            const QString &rootPath, const FileSystem &fileSystem);
};

} // namespace pellora
