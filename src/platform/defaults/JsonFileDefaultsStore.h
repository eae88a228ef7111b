#pragma once

#include "platform/defaults/DefaultsStore.h"

#include <QMap>
#include <memory>

namespace pellora {

class FileSystem;

// A defaults suite kept in "<folder>/<suite>.json", one JSON object whose members keep their
// types: {"key": {"type": "date", "value": 786297600.5}, ...} with the types "bool",
// "integer", "double", "string", "bytes" (Base64), "date" (seconds since 2001-01-01) and
// "array" (a list of such typed objects).
//
// Every change is saved at once: the folder is created 0700, the file written atomically with
// mode 0600. Before each save the file is read again and the change applied to what it holds,
// so two stores on one suite do not undo each other's keys. A damaged or unreadable file is
// never overwritten: it is moved aside to "<suite>.json.corrupt-<UTC time>" and the store
// starts empty; when it cannot be moved aside, changes stay in memory only.
class JsonFileDefaultsStore final : public DefaultsStore {
public:
    static inline const QString standardSuiteName = QStringLiteral("qen.pellora");

    // $XDG_CONFIG_HOME/pellora, or ~/.config/pellora when that is unset, empty or relative.
    static QString defaultFolder();
    // A suite name is a file name: not empty, not "." or "..", no "/" and no NUL.
    static bool isValidSuiteName(const QString &suiteName);

    // Opens (and loads) the suite; nullptr when the suite name is not valid. The file system
    // must outlive the store.
    static std::unique_ptr<JsonFileDefaultsStore>
    open(FileSystem &fileSystem, const QString &suiteName, const QString &folder = defaultFolder());

    const QString &suiteName() const { return m_suiteName; }
    const QString &filePath() const { return m_filePath; }

    std::optional<DefaultsValue> storedValue(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;
    std::optional<QString> lastIssue() const override { return m_lastIssue; }
    void clearLastIssue() { m_lastIssue.reset(); }
    // What opening the suite set aside, for the user to be told once: the settings that were
    // reset to their defaults, or the file that was moved aside. Later loads and saves leave it
    // as it was.
    const std::optional<QString> &openingIssue() const { return m_openingIssue; }

    using DefaultsStore::contains;
    using DefaultsStore::remove;

private:
    using Values = QMap<QString, DefaultsValue>;
    enum class FileState { loaded, missing, movedAside, stuck };
    struct FileContent {
        FileState state;
        Values values;
    };

    JsonFileDefaultsStore(FileSystem &fileSystem, QString suiteName, QString folder);

    FileContent readFile();
    void moveAside(const QString &problem);
    void change(const QString &key, const std::optional<DefaultsValue> &value);

    FileSystem &m_fileSystem;
    QString m_suiteName;
    QString m_folder;
    QString m_filePath;
    Values m_values;
    // Changes not yet in the file (nullopt: a removal), applied again over what the file holds
    // at the next save, so a failed save loses nothing.
    QMap<QString, std::optional<DefaultsValue>> m_unsaved;
    bool m_canSave = true;
    std::optional<QString> m_lastIssue;
    std::optional<QString> m_openingIssue;
};

} // namespace pellora
