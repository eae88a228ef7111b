#pragma once

#include <QString>
#include <optional>

namespace pellora {

// The few keys of a .desktop file's [Desktop Entry] group that the program reads.
struct DesktopEntry {
    QString name;
    // An icon theme name or an absolute file path; empty when the entry names none.
    QString icon;

    // Reads the file; none when it cannot be read, is larger than any real desktop entry
    // (64 KiB) or has no [Desktop Entry] group.
    static std::optional<DesktopEntry> read(const QString &path);
    // Parses the text of a desktop entry file.
    static std::optional<DesktopEntry> parse(const QByteArray &contents);
};

} // namespace pellora
