#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace pellora {

// A newer version announced by a verified update feed. Pellora only ever offers its download
// page: nothing is downloaded, installed or run by the updater.
struct AvailableUpdate {
    // The version as the feed writes it ("2.1.0"): compared by components and shown as is.
    QString displayVersion;
    QUrl downloadPage;
    // Empty when the feed names none.
    QUrl releaseNotes;

    bool operator==(const AvailableUpdate &) const = default;
};

// Why an update cycle ended without an update. Passed to the delegate, never thrown.
class UpdaterError final : public Error {
public:
    enum class Kind {
        noUpdateFound,            // the feed names no version newer than the running one
        feedDownloadFailed,       // no answer, a refused connection, an HTTP error, too large
        signatureInvalid,         // the feed is not signed with the configured key
        feedInvalid,              // signed but not a feed document this updater understands
        feedConfigurationInvalid, // the built-in address or key cannot be used
    };

    // The codes that end a cycle; noUpdateFound keeps the code callers test for (1001).
    static constexpr int noUpdateFoundCode = 1001;
    static constexpr int feedDownloadFailedCode = 2001;
    static constexpr int signatureInvalidCode = 3001;
    static constexpr int feedInvalidCode = 3002;
    static constexpr int feedConfigurationInvalidCode = 4001;

    explicit UpdaterError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    int code() const;
    // The text shown as the detail of a failed check (one table in UpdaterError.cpp).
    QString errorDescription() const override;

    bool operator==(const UpdaterError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

// What the updater tells the user driver's delegate about an update it is about to show.
struct UpdateUserState {
    bool userInitiated = false;
    bool operator==(const UpdateUserState &) const = default;
};

// The outcome of a check, told in this order: found or not found, then the end of the cycle
// (with no error after a found update, noUpdateFound after none, or the failure).
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual void updaterDidFindValidUpdate(const AvailableUpdate &update) = 0;
    virtual void updaterDidNotFindUpdate() = 0;
    virtual void updaterDidFinishUpdateCycle(const std::optional<UpdaterError> &error) = 0;
};

// What the updater's own windows are doing; only user-visible checks show windows.
class UpdateUserDriverDelegate {
public:
    virtual ~UpdateUserDriverDelegate() = default;
    virtual void userDriverWillShowModalAlert() = 0;
    virtual void userDriverDidShowModalAlert() = 0;
    virtual void userDriverWillHandleShowingUpdate(const AvailableUpdate &update,
                                                   const UpdateUserState &state) = 0;
    virtual void userDriverDidReceiveUserAttention(const AvailableUpdate &update) = 0;
    virtual void userDriverWillFinishUpdateSession() = 0;
};

// The software updater, started when it is made. Main thread only; the delegates' callbacks
// arrive on the main thread, never from inside the check calls themselves.
class Updater {
public:
    virtual ~Updater() = default;
    // False while a check is under way.
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for: the updater shows its own windows with the outcome.
    virtual void checkForUpdates() = 0;
    // A silent check for update information: no window, whatever the outcome.
    virtual void checkForUpdateInformation() = 0;
};

} // namespace pellora
