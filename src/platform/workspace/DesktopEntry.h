#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace pellora {

// The few keys of a .desktop file's [Desktop Entry] group that the program reads. Its Exec
// and every other key are never read: a desktop entry may come from anywhere (the user picks
// one for an exclusion list), so all of it is untrusted text.
struct DesktopEntry {
    // Longer values are cut: no real name, icon or window class comes near this.
    static constexpr qsizetype maximumValueLength = 1024;

    QString name;
    // An icon theme name or an absolute file path; empty when the entry names none.
    QString icon;
    // The Name in the reader's language (Name[ll_CC], then Name[ll]); else the Name.
    QString localizedName;
    // The window class the application's windows carry; empty when the entry names none.
    QString startupWmClass;
    // Hidden=true: the entry counts as deleted. NoDisplay=true: installed, not for menus.
    bool hidden = false;
    bool noDisplay = false;

    // Reads the file; none when it cannot be read, is not a regular file (a FIFO or device is
    // never opened for reading), is larger than any real desktop entry (64 KiB) or has no
    // [Desktop Entry] group.
    static std::optional<DesktopEntry> read(const QString &path);
    // Parses the text of a desktop entry file; localeName ("de_CH") picks the localized name.
    static std::optional<DesktopEntry> parse(const QByteArray &contents,
                                             const QString &localeName = QLocale().name());
};

} // namespace pellora
