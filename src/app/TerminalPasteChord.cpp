#include "app/TerminalPasteChord.h"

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

bool pastesWithCtrlShiftV(const QStringList &linuxNames)
{
    for (QString name : linuxNames) {
        if (name.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive))
            name.chop(8);
        if (ctrlShiftVTerminalClasses().contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace pellora
