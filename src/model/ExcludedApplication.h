#pragma once

#include "platform/json/Json.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace pellora {

class Workspace;

// An application named in one of the two exclusion lists: the applications whose copies are
// never stored, and those in which snippet expansion is off. On Linux the bundle identifier
// is the desktop-file id and the application path is the path of its .desktop file.
struct ExcludedApplication {
    // Also the entry's identity.
    QString bundleIdentifier;
    QString name;
    // Set when the user chose the application on disk; none for the built-in entries.
    std::optional<QString> applicationURLPath;
    // True for the built-in entries, false for those the user added.
    bool isDefault = false;

    const QString &id() const { return bundleIdentifier; }

    // The built-in capture exclusions (password managers and the desktops' keepers of
    // secrets, by their desktop-file ids), in their fixed order.
    static const QList<ExcludedApplication> &builtInExclusions();
    // A stored list with the built-in entries of earlier versions (other identifiers and
    // names) replaced by the current ones, those without a Linux application dropped and,
    // when the list was such an earlier one, the built-ins it lacked added; entries the user
    // added are kept as they are. A current list comes back unchanged.
    static QList<ExcludedApplication> withCurrentBuiltIns(const QList<ExcludedApplication> &stored);

    // The application's icon: from the chosen location when a path is stored (a .desktop
    // file that still exists; the identifier is then not consulted), else from the location
    // the workspace knows for the identifier. None when there is no such application.
    std::optional<QIcon> resolvedApplicationIcon(const Workspace &workspace) const;

    // {"bundleIdentifier", "name", "applicationURLPath" (only when present), "isDefault"}.
    json::Value toJson() const;
    // Requires "bundleIdentifier", "name" and "isDefault". Throws json::JsonDecodingError.
    static ExcludedApplication fromJson(const json::Value &value);
    // A stored list: a JSON array of such objects. Throws json::JsonDecodingError when the
    // array or any entry does not decode.
    static json::Value listToJson(const QList<ExcludedApplication> &applications);
    static QList<ExcludedApplication> listFromJson(const json::Value &value);

    friend bool operator==(const ExcludedApplication &, const ExcludedApplication &) = default;
};

// Feeds bundleIdentifier, name, the presence of applicationURLPath and its text, isDefault.
std::size_t qHash(const ExcludedApplication &application, std::size_t seed = 0) noexcept;

} // namespace pellora

template <> struct std::hash<pellora::ExcludedApplication> {
    std::size_t operator()(const pellora::ExcludedApplication &application) const noexcept
    {
        return pellora::qHash(application);
    }
};
