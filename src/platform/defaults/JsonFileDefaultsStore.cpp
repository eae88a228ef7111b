#include "platform/defaults/JsonFileDefaultsStore.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PrivatePlaces.h"
#include "platform/json/Json.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pellora {

namespace {

namespace TypeName {
constexpr const char *boolean = "bool";
constexpr const char *integer = "integer";
constexpr const char *real = "double";
constexpr const char *string = "string";
constexpr const char *bytes = "bytes";
constexpr const char *date = "date";
constexpr const char *array = "array";
} // namespace TypeName

// JSON has no NaN or infinity; such doubles are kept as the texts "nan", "inf" and "-inf" so
// that one odd value never stops the whole suite from being saved.
json::Value numberValue(double number)
{
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number > 0 ? "inf" : "-inf";
    return number;
}

double numberFromValue(const json::Value &value, std::string_view key)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (text == "nan")
            return std::numeric_limits<double>::quiet_NaN();
        if (text == "inf")
            return std::numeric_limits<double>::infinity();
        if (text == "-inf")
            return -std::numeric_limits<double>::infinity();
    }
    return json::doubleFromValue(value, key);
}

json::Value encode(const DefaultsValue &value)
{
    auto typed = [](const char *type, json::Value content) {
        json::Value object = json::Value::object();
        object["type"] = type;
        object["value"] = std::move(content);
        return object;
    };
    switch (value.type()) {
    case DefaultsValue::Type::boolean:
        return typed(TypeName::boolean, *value.toBool());
    case DefaultsValue::Type::integer:
        return typed(TypeName::integer, *value.toInteger());
    case DefaultsValue::Type::real:
        return typed(TypeName::real, numberValue(*value.toDouble()));
    case DefaultsValue::Type::string:
        return typed(TypeName::string, json::stringValue(*value.toString()));
    case DefaultsValue::Type::bytes:
        return typed(TypeName::bytes, json::bytesValue(*value.toBytes()));
    case DefaultsValue::Type::date:
        return typed(TypeName::date, numberValue(value.toDate()->secondsSinceReferenceDate));
    case DefaultsValue::Type::array: {
        json::Value elements = json::Value::array();
        const DefaultsValue::Array array = *value.toArray();
        for (const DefaultsValue &element : array)
            elements.push_back(encode(element));
        return typed(TypeName::array, std::move(elements));
    }
    }
    return {};
}

DefaultsValue decode(const json::Value &value, std::string_view key)
{
    const json::JsonObjectReader reader(value, key);
    const QString type = reader.string("type");
    if (type == QLatin1String(TypeName::boolean))
        return DefaultsValue::boolean(reader.boolean("value"));
    if (type == QLatin1String(TypeName::integer))
        return DefaultsValue::integer(reader.int64("value"));
    if (type == QLatin1String(TypeName::real))
        return DefaultsValue::real(numberFromValue(reader.value("value"), "value"));
    if (type == QLatin1String(TypeName::string))
        return DefaultsValue::string(reader.string("value"));
    if (type == QLatin1String(TypeName::bytes))
        return DefaultsValue::bytes(reader.bytes("value"));
    if (type == QLatin1String(TypeName::date)) {
        const double seconds = numberFromValue(reader.value("value"), "value");
        return DefaultsValue::date(Date::fromSecondsSinceReferenceDate(seconds));
    }
    if (type == QLatin1String(TypeName::array)) {
        DefaultsValue::Array elements;
        for (const json::Value &element : reader.array("value"))
            elements.push_back(decode(element, "value"));
        return DefaultsValue::array(std::move(elements));
    }
    throw json::JsonDecodingError::dataCorrupted(QStringLiteral("type"),
                                                 QStringLiteral("unknown type ") + type);
}

struct DecodedSuite {
    QMap<QString, DefaultsValue> values;
    // Keys whose entries are not typed values this store reads.
    QStringList unreadableKeys;
};

// A file that is no JSON object is unreadable as a whole; one entry of a wrong form (an
// unknown type, a value that does not fit its type) costs only that entry, which then reads as
// unset and so as its default.
DecodedSuite decodeSuite(const QByteArray &bytes)
{
    const json::Value root = json::parseJson(bytes);
    if (!root.is_object())
        throw json::JsonDecodingError::typeMismatch({}, QStringLiteral("object"));
    DecodedSuite suite;
    for (const auto &[key, value] : root.items()) {
        try {
            suite.values.insert(QString::fromStdString(key), decode(value, key));
        } catch (const json::JsonDecodingError &) {
            suite.unreadableKeys.append(QString::fromStdString(key));
        }
    }
    return suite;
}

// The suite as one object whose members are in byte order of their UTF-8 keys, streamed out
// member by member: a value tree of the whole suite would look each key up among those before
// it, a cost that grows with the square of the number of keys.
QByteArray encodeSuite(const QMap<QString, DefaultsValue> &values)
{
    struct Member {
        std::string key;
        const DefaultsValue *value;
    };
    std::vector<Member> members;
    members.reserve(std::size_t(values.size()));
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        members.push_back({entry.key().toStdString(), &entry.value()});
    // The map's order is that of UTF-16 code units, which puts characters beyond U+FFFF
    // before U+E000 to U+FFFF; the file's is that of the UTF-8 bytes. std::string compares
    // as unsigned bytes.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member &left, const Member &right) { return left.key < right.key; });
    QByteArray bytes;
    json::JsonStreamWriter writer(
        &bytes, {.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false});
    writer.beginObject();
    for (std::size_t index = 0; index < members.size(); ++index) {
        // Two keys that read the same in UTF-8 (a lone surrogate has no UTF-8 form of its own)
        // are one member in the file, holding the later one's value.
        if (index + 1 < members.size() && members[index + 1].key == members[index].key)
            continue;
        writer.key(members[index].key);
        writer.value(encode(*members[index].value));
    }
    writer.endObject();
    return bytes + '\n';
}

QString descriptionOf(const std::exception &exception)
{
    if (const auto *error = dynamic_cast<const Error *>(&exception))
        return error->errorDescription();
    return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
}

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString JsonFileDefaultsStore::defaultFolder()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(configHome + QStringLiteral("/pellora"));
}

bool JsonFileDefaultsStore::isValidSuiteName(const QString &suiteName)
{
    return !suiteName.isEmpty() && suiteName != u'.' && suiteName != QStringLiteral("..") &&
           !suiteName.contains(u'/') && !suiteName.contains(QChar(0));
}

std::unique_ptr<JsonFileDefaultsStore>
JsonFileDefaultsStore::open(FileSystem &fileSystem, const QString &suiteName, const QString &folder)
{
    if (!isValidSuiteName(suiteName))
        return nullptr;
    return std::unique_ptr<JsonFileDefaultsStore>(
        new JsonFileDefaultsStore(fileSystem, suiteName, folder));
}

JsonFileDefaultsStore::JsonFileDefaultsStore(FileSystem &fileSystem, QString suiteName,
                                             QString folder)
    : m_fileSystem(fileSystem)
    , m_suiteName(std::move(suiteName))
    , m_folder(QDir::cleanPath(folder))
    , m_filePath(m_folder + u'/' + m_suiteName + QStringLiteral(".json"))
{
    const std::optional<QString> madePrivate = isAnotherUsers() ? std::nullopt : makePrivate();
    m_values = readFile().values;
    QStringList notices;
    for (const std::optional<QString> &notice : {madePrivate, m_lastIssue}) {
        if (notice)
            notices.append(*notice);
    }
    if (!notices.isEmpty())
        m_openingIssue = notices.join(u' ');
}

bool JsonFileDefaultsStore::isAnotherUsers()
{
    if (m_refusal)
        return true;
    std::optional<ItemOfAnotherUser> item;
    try {
        item = PrivatePlaces(m_fileSystem).firstOfAnotherUser({m_folder, m_filePath});
    } catch (const FileSystemError &) {
        // What cannot be looked at cannot be read either: the read says why.
        return false;
    }
    if (!item)
        return false;
    const QString &text = item->path == m_folder ? folderOfAnotherUser : fileOfAnotherUser;
    m_refusal = text.arg(item->path, item->ownerName());
    m_lastIssue = m_refusal;
    m_canSave = false;
    return true;
}

std::optional<QString> JsonFileDefaultsStore::makePrivate()
{
    PrivatePlaces places(m_fileSystem);
    QStringList notices;
    try {
        if (!places.makePrivate({m_folder}, FileSystem::privateFolderPermissions).isEmpty())
            notices.append(folderMadePrivate.arg(m_folder));
        if (!places.makePrivate({m_filePath}, FileSystem::privateFilePermissions).isEmpty())
            notices.append(fileMadePrivate.arg(m_filePath));
    } catch (const FileSystemError &error) {
        notices.append(error.errorDescription());
    }
    if (notices.isEmpty())
        return std::nullopt;
    return notices.join(u' ');
}

std::optional<DefaultsValue> JsonFileDefaultsStore::storedValue(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

QStringList JsonFileDefaultsStore::keys() const
{
    return m_values.keys();
}

void JsonFileDefaultsStore::setValue(const QString &key, const DefaultsValue &value)
{
    change(key, value);
}

void JsonFileDefaultsStore::remove(const QString &key)
{
    change(key, std::nullopt);
}

JsonFileDefaultsStore::FileContent JsonFileDefaultsStore::readFile()
{
    // Looked at before every read, the reads before each save included: the folder may change
    // hands while the program runs.
    if (isAnotherUsers())
        return {FileState::refused, {}};
    QByteArray bytes;
    try {
        // The user may keep the file elsewhere behind a link; the file read is judged, not the
        // link, and must be the user's own regular file.
        bytes = m_fileSystem.readFile(m_filePath, std::nullopt, FileOrigin::ownBehindLinks);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ENOENT)
            return {FileState::missing, {}};
        moveAside(error.errorDescription());
        return {m_canSave ? FileState::movedAside : FileState::stuck, {}};
    }
    try {
        DecodedSuite suite = decodeSuite(bytes);
        if (suite.unreadableKeys.size() == 1) {
            m_lastIssue = QStringLiteral("The setting “%1” in “%2” could not be read and was "
                                         "reset to its default.")
                              .arg(suite.unreadableKeys.first(), fileName(m_filePath));
        } else if (!suite.unreadableKeys.isEmpty()) {
            m_lastIssue = QStringLiteral("The settings %1 in “%2” could not be read and were "
                                         "reset to their defaults.")
                              .arg(u'“' + suite.unreadableKeys.join(QStringLiteral("”, “")) + u'”',
                                   fileName(m_filePath));
        }
        return {FileState::loaded, std::move(suite.values)};
    } catch (const std::exception &exception) {
        moveAside(descriptionOf(exception));
        return {m_canSave ? FileState::movedAside : FileState::stuck, {}};
    }
}

void JsonFileDefaultsStore::moveAside(const QString &problem)
{
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'"));
    const QString base = m_filePath + QStringLiteral(".corrupt-") + stamp;
    QString failure;
    // Never over an earlier preserved copy: a second damaged file in the same second gets a
    // numbered name.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        try {
            m_fileSystem.moveItem(m_filePath, target);
            m_lastIssue = QStringLiteral("The settings in “%1” could not be read and were "
                                         "preserved as “%2”; Pellora started with default "
                                         "settings. ")
                              .arg(fileName(m_filePath), fileName(target)) +
                          problem;
            return;
        } catch (const FileSystemError &error) {
            failure = error.errorDescription();
            if (error.errorNumber() != EEXIST)
                break;
        }
    }
    m_canSave = false;
    m_lastIssue = QStringLiteral("The settings in “%1” could not be read and could not be "
                                 "preserved, so changes to settings will not be saved. ")
                      .arg(fileName(m_filePath)) +
                  failure;
}

void JsonFileDefaultsStore::change(const QString &key, const std::optional<DefaultsValue> &value)
{
    m_unsaved.insert(key, value);
    if (m_canSave) {
        // Another store on this suite may have saved since: start from what the file holds.
        FileContent content = readFile();
        if (content.state == FileState::loaded)
            m_values = std::move(content.values);
    }
    for (auto entry = m_unsaved.cbegin(); entry != m_unsaved.cend(); ++entry) {
        if (entry.value())
            m_values.insert(entry.key(), *entry.value());
        else
            m_values.remove(entry.key());
    }
    if (!m_canSave)
        return;
    try {
        m_fileSystem.createFolder(m_folder);
        m_fileSystem.writeFileAtomically(m_filePath, encodeSuite(m_values));
        m_unsaved.clear();
    } catch (const Error &error) {
        m_lastIssue = QStringLiteral("Settings could not be saved: ") + error.errorDescription();
    }
}

} // namespace pellora
