#pragma once

#include "model/ExcludedApplication.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace pellora {

// What the two exclusion lists (capture and snippet expansion) share: look-up by identifier,
// entries made from a .desktop file the user chose, and the parameters of their change events.
namespace ExclusionList {

// Whether an entry has exactly this identifier (case-sensitive).
bool contains(const QList<ExcludedApplication> &list, const QString &bundleIdentifier);

// The list without the entries that have this identifier (case-sensitive), in order.
QList<ExcludedApplication> without(QList<ExcludedApplication> list,
                                   const QString &bundleIdentifier);

// The application of a .desktop file the user picked, read as untrusted text (Name, Icon and
// StartupWMClass only, never Exec): its desktop-file id, name and path. None when the file is
// no readable desktop entry or gives no desktop-file id.
std::optional<ExcludedApplication> applicationFromDesktopFile(const QString &desktopFilePath);

// {"action": action, "exclusion_count": the bucket of count}.
QVariantMap changeParameters(const QString &action, qsizetype count);

} // namespace ExclusionList

} // namespace pellora
