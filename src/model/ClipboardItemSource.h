#pragma once

#include <QString>
#include <optional>

namespace pellora {

// The application a clip was copied in, as the clip records it: its name, its bundle identifier
// (the desktop-file id) and the reference of its icon, each absent when unknown.
struct ClipboardItemSource {
    std::optional<QString> name;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> iconReference;

    friend bool operator==(const ClipboardItemSource &, const ClipboardItemSource &) = default;
};

} // namespace pellora
