#pragma once

#include "platform/json/Json.h"

#include <QString>
#include <QUuid>

namespace pellora {

// A named group of clips as a backup file lists it. Backups written here carry none; the ones
// read from a file are handed on in the import plan and counted, nothing else uses them.
struct PortableBackupCollection {
    QUuid id;
    QString title;

    // {"id": upper-case UUID, "title": ...}
    json::Value toJson() const;
    // Requires "id" (a UUID in either case) and "title"; other keys are ignored.
    // Throws json::JsonDecodingError.
    static PortableBackupCollection fromJson(const json::Value &value);

    friend bool operator==(const PortableBackupCollection &,
                           const PortableBackupCollection &) = default;
};

} // namespace pellora
