#include "storage/StoredManifest.h"

#include "platform/json/JsonPullReader.h"
#include "storage/StoredClipReader.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace pellora {

namespace {

// A manifest is read in parts side by side only where each part has this much to read:
// starting a thread costs more than reading a smaller one.
constexpr qsizetype bytesPerPart = qsizetype(4) << 20;
// The clips lie two levels down: in the array, in the root object.
constexpr int clipDepthLimit = json::ParseOptions{}.maxDepth - 2;

// Where the clips array may be cut into about `parts` runs of clips: the commas of
// `},{"contentFingerprint":`, the bytes between two clips as the store writes them (a clip's
// keys in byte order). Outside a string those bytes stand only between two objects, and
// inside a string they cannot stand (its quote would be escaped); whether the objects are
// clips of the array only reading the runs tells.
std::vector<qsizetype> runBoundaries(QByteArrayView bytes, qsizetype arrayStart, int parts)
{
    static constexpr QByteArrayView between = "},{\"contentFingerprint\":";
    std::vector<qsizetype> boundaries;
    const qsizetype step = (bytes.size() - arrayStart) / parts;
    for (int part = 1; part < parts; ++part) {
        qsizetype from = arrayStart + part * step;
        if (!boundaries.empty())
            from = std::max(from, boundaries.back() + 1);
        const qsizetype found = bytes.indexOf(between, from);
        if (found < 0)
            break;
        boundaries.push_back(found + 1);
    }
    return boundaries;
}

// The clips of one run. A run ends at the end of its bytes, except the last, which ends at the
// array's closing bracket: its offset in the run is given in *closingBracket. Throws when the
// run is not a run of whole clips.
QList<StoredClip> clipsOfRun(QByteArrayView run, qsizetype *closingBracket = nullptr)
{
    json::JsonPullReader reader = json::JsonPullReader::overRun(run, clipDepthLimit);
    StoredClipReader clipReader;
    QList<StoredClip> clips;
    while (reader.nextInRun())
        clips.append(clipReader.read(reader));
    const bool atBracket = qsizetype(reader.position()) < run.size();
    if (atBracket != (closingBracket != nullptr))
        reader.fail("a run of clips ends where the array does not");
    if (closingBracket)
        *closingBracket = qsizetype(reader.position());
    return clips;
}

// The clips array that opens at arrayStart, read in runs side by side, and the offset of its
// closing bracket; none when the array is too small to share out or a run does not read (a
// damaged manifest is read again whole, which finds its first fault as it always has). Each
// run shares repeated texts within itself.
std::optional<QList<StoredClip>> clipsReadInRuns(QByteArrayView bytes, qsizetype arrayStart,
                                                 qsizetype &closingBracket)
{
    const qsizetype parts = std::min<qsizetype>(
        {qsizetype(std::thread::hardware_concurrency()), 8, bytes.size() / bytesPerPart});
    if (parts < 2)
        return std::nullopt;
    const std::vector<qsizetype> boundaries = runBoundaries(bytes, arrayStart, int(parts));
    if (boundaries.empty())
        return std::nullopt;
    try {
        std::vector<std::future<QList<StoredClip>>> earlierRuns;
        qsizetype from = arrayStart + 1;
        for (const qsizetype boundary : boundaries) {
            const QByteArrayView run = bytes.sliced(from, boundary - from);
            earlierRuns.push_back(
                std::async(std::launch::async, [run] { return clipsOfRun(run); }));
            from = boundary + 1;
        }
        qsizetype bracketInRun = 0;
        QList<StoredClip> lastRun = clipsOfRun(bytes.sliced(from), &bracketInRun);
        QList<QList<StoredClip>> runs;
        qsizetype count = lastRun.size();
        for (std::future<QList<StoredClip>> &run : earlierRuns) {
            runs.append(run.get());
            count += runs.back().size();
        }
        runs.append(std::move(lastRun));
        QList<StoredClip> clips;
        clips.reserve(count);
        for (QList<StoredClip> &run : runs) {
            std::move(run.begin(), run.end(), std::back_inserter(clips));
            run.clear();
        }
        closingBracket = from + bracketInRun;
        return clips;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// A JSON text read part by part: the bytes not yet read, and those of the value being taken,
// are all it holds.
class PartStream {
public:
    explicit PartStream(const std::function<QByteArray()> &nextPart)
        : m_nextPart(nextPart)
    {
    }

    // The next byte, or -1 at the end of the text.
    int peek()
    {
        if (m_at == m_buffer.size() && !readPart())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_at]);
    }
    char take()
    {
        const int next = peek();
        if (next < 0)
            fail("unexpected end of the text");
        ++m_at;
        return char(next);
    }
    void expect(char character, const char *detail)
    {
        if (peek() != static_cast<unsigned char>(character))
            fail(detail);
        ++m_at;
    }
    void skipWhitespace()
    {
        for (int next = peek(); next == ' ' || next == '\n' || next == '\r' || next == '\t';
             next = peek())
            ++m_at;
    }

    // The bytes of the value that begins here, found by its brackets and quotes alone, valid
    // until the next byte is read: a reader over them checks them. Nesting deeper than
    // maxDepth is refused as it is met.
    QByteArrayView takeValue(int maxDepth)
    {
        m_valueStart = m_at;
        const int first = peek();
        if (first == '"') {
            ++m_at;
            skipRestOfString();
        } else if (first == '{' || first == '[') {
            for (int depth = 0;;) {
                skipWhile([](unsigned char next) {
                    return next >= 0x20 && next != '"' && next != '{' && next != '[' &&
                           next != '}' && next != ']';
                });
                const char character = take();
                if (isControl(character) && character != '\n' && character != '\r' &&
                    character != '\t') {
                    fail("control character");
                } else if (character == '"') {
                    skipRestOfString();
                } else if (character == '{' || character == '[') {
                    if (++depth > maxDepth)
                        fail("too deeply nested");
                } else if ((character == '}' || character == ']') && --depth == 0) {
                    break;
                }
            }
        } else {
            // A number or a literal; anything else ends it (and an empty one is refused).
            for (int next = peek();
                 next >= 0 && (std::isalnum(next) || next == '-' || next == '+' || next == '.');
                 next = peek())
                ++m_at;
        }
        const QByteArrayView value(m_buffer.constData() + m_valueStart, m_at - m_valueStart);
        m_valueStart = -1;
        return value;
    }

    // Offset in the whole text of the next byte.
    std::int64_t offset() const { return m_dropped + m_at; }
    [[noreturn]] void fail(const char *detail) const
    {
        throw json::JsonParseError(std::size_t(offset()), QString::fromLatin1(detail));
    }

private:
    static bool isControl(char character) { return static_cast<unsigned char>(character) < 0x20; }
    // A control character ends the string as a fault: the zeros a crash leaves after a text
    // cut short inside a string are never taken as part of it.
    void skipRestOfString()
    {
        for (;;) {
            skipWhile(
                [](unsigned char next) { return next >= 0x20 && next != '"' && next != '\\'; });
            const char character = take();
            if (character == '"')
                return;
            if (isControl(character))
                fail("control character in a string");
            if (character == '\\')
                take();
        }
    }
    // Steps over the bytes already read in for which isPlain holds, in one tight loop.
    template <typename IsPlain> void skipWhile(IsPlain isPlain)
    {
        const char *bytes = m_buffer.constData();
        const qsizetype end = m_buffer.size();
        qsizetype at = m_at;
        while (at < end && isPlain(static_cast<unsigned char>(bytes[at])))
            ++at;
        m_at = at;
    }
    // Appends the next part, first dropping what has been read (except a value being taken).
    bool readPart()
    {
        if (m_ended)
            return false;
        const QByteArray part = m_nextPart();
        if (part.isEmpty()) {
            m_ended = true;
            return false;
        }
        const qsizetype keep = m_valueStart >= 0 ? m_valueStart : m_at;
        m_buffer.remove(0, keep);
        m_dropped += keep;
        m_at -= keep;
        if (m_valueStart >= 0)
            m_valueStart = 0;
        m_buffer.append(part);
        return true;
    }

    const std::function<QByteArray()> &m_nextPart;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    // Where the value being taken begins, or -1.
    qsizetype m_valueStart = -1;
    std::int64_t m_dropped = 0;
    bool m_ended = false;
};

// Checks a value taken whole from a part stream with a reader over its bytes.
template <typename Read> auto readTaken(QByteArrayView value, int maxDepth, Read read)
{
    json::JsonPullReader reader = json::JsonPullReader::overRun(value, maxDepth);
    auto result = read(reader);
    reader.finish();
    return result;
}

// The clips array that begins here, each clip read and dropped.
void checkClips(PartStream &text)
{
    // Texts the reader shares between clips are let go now and then, so that they never add
    // up to the history's.
    constexpr int clipsPerReader = 1024;
    std::optional<StoredClipReader> clipReader;
    text.expect('[', "expected '['");
    text.skipWhitespace();
    if (text.peek() == ']') {
        text.take();
        return;
    }
    for (int count = 0;; ++count) {
        if (count % clipsPerReader == 0)
            clipReader.emplace();
        text.skipWhitespace();
        readTaken(text.takeValue(clipDepthLimit), clipDepthLimit,
                  [&](json::JsonPullReader &r) { return clipReader->read(r); });
        text.skipWhitespace();
        const char next = text.take();
        if (next == ']')
            return;
        if (next != ',')
            text.fail("expected ',' or ']'");
    }
}

} // namespace

StoredManifest::CheckedText StoredManifest::check(const std::function<QByteArray()> &nextPart)
{
    // The members are taken as decode reads them: clips and version as the last of each
    // says, unknown ones checked and ignored, null as missing.
    constexpr int memberDepthLimit = json::ParseOptions{}.maxDepth - 1;
    PartStream text(nextPart);
    if (text.peek() == 0xEF) {
        text.take();
        if (text.take() != '\xBB' || text.take() != '\xBF')
            text.fail("invalid byte order mark");
    }
    text.skipWhitespace();
    if (text.peek() != '{') {
        readTaken(text.takeValue(memberDepthLimit), memberDepthLimit,
                  [](json::JsonPullReader &reader) {
                      reader.skipValue();
                      return 0;
                  });
        throw json::JsonDecodingError::typeMismatch({}, QStringLiteral("object"));
    }
    text.take();
    std::optional<std::int64_t> version;
    bool hasClips = false;
    text.skipWhitespace();
    bool more = text.peek() != '}';
    if (!more)
        text.take();
    while (more) {
        text.skipWhitespace();
        const std::string key = readTaken(text.takeValue(0), 0, [](json::JsonPullReader &reader) {
            json::requireString(reader);
            return std::string(reader.string());
        });
        text.skipWhitespace();
        text.expect(':', "expected ':'");
        text.skipWhitespace();
        if (key == "clips" && text.peek() == '[') {
            checkClips(text);
            hasClips = true;
        } else {
            const QByteArrayView value = text.takeValue(memberDepthLimit);
            readTaken(value, memberDepthLimit, [&](json::JsonPullReader &reader) {
                const bool isNull = reader.nextKind() == json::JsonPullReader::ValueKind::null;
                if (key == "clips") {
                    hasClips = false;
                    if (!isNull)
                        json::requireArray(reader, "clips");
                    reader.null();
                } else if (key == "version" || key == "generation") {
                    std::optional<std::int64_t> number;
                    if (isNull)
                        reader.null();
                    else
                        number = json::readInt64(reader, key);
                    if (key == "version")
                        version = number;
                } else {
                    reader.skipValue();
                }
                return 0;
            });
        }
        text.skipWhitespace();
        more = text.peek() == ',';
        if (!more && text.peek() != '}')
            text.fail("expected ',' or '}'");
        text.take();
    }
    const std::int64_t length = text.offset();
    text.skipWhitespace();
    // As finish(): a NUL byte ends the text.
    if (text.peek() > 0)
        text.fail("unexpected content after the value");
    if (!version)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("version"));
    if (!hasClips)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("clips"));
    return {*version, length};
}

QByteArray StoredManifest::encoded() const
{
    // A stored clip takes about half a kilobyte; one allocation up front saves regrowing a
    // multi-megabyte buffer while a large history is written.
    return encoded(64 + clips.size() * 768);
}

QByteArray StoredManifest::encoded(qsizetype sizeHint) const
{
    QByteArray bytes;
    bytes.reserve(sizeHint);
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    writer.beginObject();
    writeClipsMember(writer, "clips", clips);
    if (foldedJournal) {
        writer.key("foldedJournalGeneration");
        writer.value(foldedJournal->generation);
        writer.key("foldedJournalLines");
        writer.value(foldedJournal->lines);
    }
    if (generation) {
        writer.key("generation");
        writer.value(*generation);
    }
    writer.key("version");
    writer.value(version);
    writer.endObject();
    return bytes;
}

void writeClipsMember(json::JsonStreamWriter &writer, std::string_view key,
                      const QList<StoredClip> &clips)
{
    writer.key(key);
    writer.beginArray();
    for (const StoredClip &clip : clips)
        clip.writeJson(writer);
    writer.endArray();
}

StoredManifest StoredManifest::decode(QByteArrayView bytes)
{
    // The clips are read straight from the bytes into their records: a large history is never
    // held twice, once as JSON values and once as clips.
    json::JsonPullReader reader(bytes);
    if (reader.nextKind() != json::JsonPullReader::ValueKind::object) {
        // A value other than an object is refused as soon as it begins, or, for a plain value,
        // once it has been read.
        if (reader.nextKind() != json::JsonPullReader::ValueKind::array)
            reader.skipValue();
        throw json::JsonDecodingError::typeMismatch({}, QStringLiteral("object"));
    }
    StoredClipReader clipReader;
    StoredManifest manifest;
    std::optional<std::int64_t> version;
    std::optional<std::int64_t> foldedGeneration;
    std::optional<std::int64_t> foldedLines;
    bool hasClips = false;
    reader.beginObject();
    while (reader.nextMember()) {
        std::optional<std::int64_t> *number = nullptr;
        if (reader.key() == "generation")
            number = &manifest.generation;
        else if (reader.key() == "foldedJournalGeneration")
            number = &foldedGeneration;
        else if (reader.key() == "foldedJournalLines")
            number = &foldedLines;
        if (number) {
            const std::string key(reader.key());
            if (reader.nextKind() == json::JsonPullReader::ValueKind::null) {
                reader.null();
                number->reset();
            } else {
                *number = json::readInt64(reader, key);
            }
            continue;
        }
        const bool isVersion = reader.key() == "version";
        if (!isVersion && reader.key() != "clips") {
            reader.skipValue(); // unknown keys are ignored
            continue;
        }
        if (!isVersion) {
            hasClips = false;
            manifest.clips.clear();
        }
        if (reader.nextKind() == json::JsonPullReader::ValueKind::null) {
            reader.null();
            if (isVersion)
                version.reset();
            continue;
        }
        if (isVersion) {
            version = json::readInt64(reader, "version");
            continue;
        }
        json::requireArray(reader, "clips");
        hasClips = true;
        qsizetype closingBracket = 0;
        if (std::optional<QList<StoredClip>> clips =
                clipsReadInRuns(bytes, qsizetype(reader.position()), closingBracket)) {
            manifest.clips = std::move(*clips);
            reader.resumeAt(std::size_t(closingBracket) + 1);
            continue;
        }
        // A bad clip fails the manifest as soon as it has been read.
        // A stored clip takes some 500 bytes or more: room for them all up front.
        manifest.clips.reserve(bytes.size() / 512);
        reader.beginArray();
        while (reader.nextElement())
            manifest.clips.append(clipReader.read(reader));
    }
    reader.finish();
    if (!version)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("version"));
    if (!hasClips)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("clips"));
    manifest.version = *version;
    // One without the other names no lines: the journal is then judged by its generation alone.
    if (foldedGeneration && foldedLines && *foldedLines >= 0)
        manifest.foldedJournal = FoldedJournal{*foldedGeneration, *foldedLines};
    manifest.clips.squeeze();
    return manifest;
}

qsizetype StoredManifest::indexOfClip(const QUuid &id) const
{
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (clips[index].id == id)
            return index;
    }
    return -1;
}

} // namespace pellora
