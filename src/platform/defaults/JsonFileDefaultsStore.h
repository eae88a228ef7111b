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
//
// The folder and the file are the user's own: one that another user owns (who could have put
// anything there, as a folder that others may write to allows) is neither read nor written,
// at the opening or at any later save, and the store says whose it is. An own folder or file
// that others may reach is made private when the suite is opened, and the store says so.
class JsonFileDefaultsStore final : public DefaultsStore {
public:
    static inline const QString standardSuiteName = QStringLiteral("qen.pellora");

    // The texts of the guard of the folder and file. %1: the path; %2: the owner.
    static inline const QString folderOfAnotherUser = QStringLiteral(
        "The settings folder %1 belongs to another user, %2. Pellora neither reads nor changes "
        "settings that another user owns.");
    static inline const QString fileOfAnotherUser = QStringLiteral(
        "The settings file %1 belongs to another user, %2. Pellora neither reads nor changes "
        "settings that another user owns.");
    static inline const QString folderMadePrivate =
        QStringLiteral("The settings folder %1 was open to other users; Pellora made it private.");
    static inline const QString fileMadePrivate =
        QStringLiteral("The settings file %1 was open to other users; Pellora made it private.");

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
    // Set once the folder or the file has been found to be another user's (the text says
    // whose): nothing of it was read since, and nothing is written. The values read before
    // stay, and changes are kept in memory only.
    const std::optional<QString> &refusal() const { return m_refusal; }

    using DefaultsStore::contains;
    using DefaultsStore::remove;

private:
    using Values = QMap<QString, DefaultsValue>;
    enum class FileState { loaded, missing, movedAside, stuck, refused };
    struct FileContent {
        FileState state;
        Values values;
    };

    JsonFileDefaultsStore(FileSystem &fileSystem, QString suiteName, QString folder);

    FileContent readFile();
    // Whether the folder or the file is another user's; the first finding sets the refusal.
    bool isAnotherUsers();
    // The notice of the own folder and file made private; none when they were already.
    std::optional<QString> makePrivate();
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
    std::optional<QString> m_refusal;
};

} // namespace pellora
