#include "app/TerminalPasteChord.h"

#include <algorithm>

namespace pellora {

const QStringList &ctrlShiftVTerminalClasses()
{
    // Window classes and instance names as the terminals set them; desktop-file ids are
    // matched by their last dotted part as well ("org.gnome.Terminal" → "terminal" is not
    // used: the full id is listed instead).
    static const QStringList classes{
        QStringLiteral("gnome-terminal"),         QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.terminal"),     QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),                    QStringLiteral("konsole"),
        QStringLiteral("org.kde.konsole"),        QStringLiteral("xfce4-terminal"),
        QStringLiteral("tilix"),                  QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("terminator"),             QStringLiteral("alacritty"),
        QStringLiteral("kitty"),                  QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("wezterm"),                QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),             QStringLiteral("qterminal"),
        QStringLiteral("terminology"),            QStringLiteral("foot"),
        QStringLiteral("ptyxis"),                 QStringLiteral("org.gnome.ptyxis"),
        QStringLiteral("deepin-terminal"),        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("guake"),                  QStringLiteral("tilda"),
        QStringLiteral("sakura"),                 QStringLiteral("roxterm"),
        QStringLiteral("cool-retro-term"),
    };
    return classes;
}

namespace {

QString withoutDesktopSuffix(QString name)
{
    if (name.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive))
        name.chop(8);
    return name;
}

// Whether a name is a terminal emulator's: xterm and its kin (uxterm, aterm, mlterm, kterm,
// Eterm...), "...terminal", "term..." (termite...), the rxvt family and a few without "term".
bool isTerminalName(const QString &name)
{
    static const QStringList others{QStringLiteral("st"), QStringLiteral("st-256color"),
                                    QStringLiteral("zutty"), QStringLiteral("xvt")};
    const QString last = name.section(u'.', -1).toLower();
    return last.endsWith(QStringLiteral("term")) || last.endsWith(QStringLiteral("terminal")) ||
           last.startsWith(QStringLiteral("term")) || last.contains(QStringLiteral("rxvt")) ||
           others.contains(last);
}

bool isNamedIn(const QStringList &linuxNames, const QStringList &classes)
{
    return std::any_of(linuxNames.cbegin(), linuxNames.cend(), [&](const QString &name) {
        return classes.contains(withoutDesktopSuffix(name), Qt::CaseInsensitive);
    });
}

} // namespace

const QStringList &shiftInsertTerminalClasses()
{
    // xterm and rxvt-unicode take Shift+Insert for the primary selection, and neither pastes
    // the clipboard by keyboard as they come.
    static const QStringList classes{
        QStringLiteral("xterm"),        QStringLiteral("uxterm"), QStringLiteral("urxvt"),
        QStringLiteral("urxvtc"),       QStringLiteral("rxvt"),   QStringLiteral("rxvt-unicode"),
        QStringLiteral("rxvt-unicode256"),
    };
    return classes;
}

bool pastesWithCtrlShiftV(const QStringList &linuxNames)
{
    return isNamedIn(linuxNames, ctrlShiftVTerminalClasses());
}

PasteChord pasteChordFor(const QStringList &linuxNames)
{
    if (pastesWithCtrlShiftV(linuxNames))
        return PasteChord::ctrlShiftV;
    if (isNamedIn(linuxNames, shiftInsertTerminalClasses()))
        return PasteChord::shiftInsert;
    const bool isTerminal =
        std::any_of(linuxNames.cbegin(), linuxNames.cend(),
                    [](const QString &name) { return isTerminalName(withoutDesktopSuffix(name)); });
    return isTerminal ? PasteChord::none : PasteChord::ctrlV;
}

PasteChord pasteChordFor(const std::optional<RunningApplication> &application)
{
    return application ? pasteChordFor(application->linuxNames) : PasteChord::ctrlV;
}

} // namespace pellora
