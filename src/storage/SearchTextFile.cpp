#include "storage/SearchTextFile.h"

#include "model/ContentHash.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace pellora {

namespace {

// How many files are read side by side at most: each costs a read, a hash and a decoding.
constexpr unsigned mostReadersAtOnce = 8;

const QLatin1StringView fileNamePrefix("search-");
const QLatin1StringView fileNameSuffix(".txt");
constexpr qsizetype hashDigitsInFileName = 16;

QString fileNameFor(const ContentHash &hash)
{
    ContentHash::TextBuffer buffer;
    return fileNamePrefix + hash.text(buffer).first(hashDigitsInFileName).toString() +
           fileNameSuffix;
}

} // namespace

bool SearchTextFile::keepsApart(const SearchText &searchText)
{
    return searchText.size() >= shortestKeptApart && searchText.isValidUtf16();
}

bool SearchTextFile::isDueFor(const StoredClip &clip)
{
    return !clip.searchIndexFile && clip.searchIndex && keepsApart(*clip.searchIndex);
}

SearchTextFile::Contents SearchTextFile::of(const QUuid &clipID, const SearchText &searchText)
{
    QByteArray bytes = searchText.toUtf8();
    const ContentHash hash = contentHashOf(bytes);
    const std::int64_t byteCount = bytes.size();
    return {{fileNameFor(hash), std::move(bytes)}, {byteCount, hash, relativePath(clipID, hash)}};
}

bool SearchTextFile::isFileName(QStringView name)
{
    if (name.size() != fileNamePrefix.size() + hashDigitsInFileName + fileNameSuffix.size() ||
        !name.startsWith(fileNamePrefix) || !name.endsWith(fileNameSuffix))
        return false;
    const QStringView digits = name.sliced(fileNamePrefix.size(), hashDigitsInFileName);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

RelativePath SearchTextFile::relativePath(const QUuid &clipID, const ContentHash &hash)
{
    return RelativePath(QStringLiteral("Blobs/") + json::uuidString(clipID) + u'/' +
                        fileNameFor(hash));
}

namespace {

// The file's bytes when they are those the record gives.
std::optional<QByteArray> bytesOf(const FileSystem &fileSystem, const QString &path,
                                  const StoredSearchTextFile &record)
{
    try {
        QByteArray bytes = fileSystem.readFile(path, record.byteCount);
        if (bytes.size() != record.byteCount || contentHashOf(bytes) != record.contentHash)
            return std::nullopt;
        return bytes;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

bool SearchTextFile::holds(const FileSystem &fileSystem, const QString &path,
                           const StoredSearchTextFile &record)
{
    return fileSystem.exists(path) && bytesOf(fileSystem, path, record).has_value();
}

std::optional<SearchText> SearchTextFile::textOf(const StoredSearchTextFile &record,
                                              const QUuid &clipID, const QString &rootPath,
                                              const FileSystem &fileSystem)
{
    // Only the name the store gives the file: one plain name in the clip's own folder.
    if (record.relativePath != relativePath(clipID, record.contentHash))
        return std::nullopt;
    std::optional<QByteArray> bytes =
        bytesOf(fileSystem, rootPath + u'/' + record.relativePath.toString(), record);
    if (!bytes)
        return std::nullopt;
    return SearchText::fromUtf8(std::move(*bytes));
}

void SearchTextFile::readTexts(QList<StoredClip> &clips, const QString &rootPath,
                               const FileSystem &fileSystem)
{
    std::vector<StoredClip *> waiting;
    for (qsizetype index = 0; index < clips.size(); ++index) {
        const StoredClip &clip = std::as_const(clips)[index];
        if (clip.searchIndexFile && !clip.searchIndex)
            waiting.push_back(&clips[index]);
    }
    if (waiting.empty())
        return;
    std::atomic<std::size_t> next = 0;
    const auto readWaiting = [&] {
        for (std::size_t index = next++; index < waiting.size(); index = next++) {
            StoredClip &clip = *waiting[index];
            if (std::optional<SearchText> text =
                    textOf(*clip.searchIndexFile, clip.id, rootPath, fileSystem))
                clip.searchIndex = std::move(*text);
            else
                clip.searchIndexFile.reset();
        }
    };
    const std::size_t readers = std::min<std::size_t>(
        {std::max(std::thread::hardware_concurrency(), 1u), mostReadersAtOnce, waiting.size()});
    std::vector<std::future<void>> others;
    try {
        for (std::size_t reader = 1; reader < readers; ++reader)
            others.push_back(std::async(std::launch::async, readWaiting));
    } catch (const std::system_error &) {
        // No thread to spare: the readers there are (this one at least) read them all.
    }
    readWaiting();
    for (std::future<void> &other : others)
        other.get();
}

} // namespace pellora
