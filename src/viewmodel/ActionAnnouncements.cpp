#include "viewmodel/ActionAnnouncements.h"

namespace pellora {

QString ActionAnnouncements::pastedTransformedText()
{
    return QStringLiteral("Pasted transformed text");
}

QString ActionAnnouncements::copiedTransformedText()
{
    return QStringLiteral("Copied transformed text. Press Ctrl+V to paste.");
}

QString ActionAnnouncements::pasted(const QString &title)
{
    return QStringLiteral("Pasted ") + title;
}

QString ActionAnnouncements::copiedPressToPaste(const QString &title)
{
    return QStringLiteral("Copied ") + title + QStringLiteral(". Press Ctrl+V to paste.");
}

QString ActionAnnouncements::copied(const QString &title)
{
    return QStringLiteral("Copied ") + title;
}

QString ActionAnnouncements::copyFailed(const QString &reason)
{
    return QStringLiteral("Copy failed. ") + reason;
}

QString ActionAnnouncements::itemNotRestored()
{
    return QStringLiteral("The item could not be restored.");
}

QString ActionAnnouncements::pinned(const QString &title)
{
    return QStringLiteral("Pinned ") + title;
}

QString ActionAnnouncements::unpinned(const QString &title)
{
    return QStringLiteral("Unpinned ") + title;
}

QString ActionAnnouncements::editsSaved(const QString &title)
{
    return QStringLiteral("Saved changes to ") + title;
}

} // namespace pellora
