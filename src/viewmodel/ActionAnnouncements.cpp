#include "viewmodel/ActionAnnouncements.h"

namespace pellora {

namespace {

// "Press Ctrl+V to paste.", as a sentence of its own.
QString pasteSentence(PasteChord chord)
{
    QString sentence = pasteInstruction(chord) + u'.';
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

} // namespace

QString ActionAnnouncements::pastedTransformedText()
{
    return QStringLiteral("Pasted transformed text");
}

QString ActionAnnouncements::copiedTransformedText(PasteChord chord)
{
    return QStringLiteral("Copied transformed text. ") + pasteSentence(chord);
}

QString ActionAnnouncements::pasted(const QString &title)
{
    return QStringLiteral("Pasted ") + title;
}

QString ActionAnnouncements::copiedPressToPaste(const QString &title, PasteChord chord)
{
    return QStringLiteral("Copied ") + title + QStringLiteral(". ") + pasteSentence(chord);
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
