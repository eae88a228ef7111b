#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Words of another desktop platform that no text of Pellora may show: its names, its services,
// its permission names and its type identifiers. Letter case counts: "mac" is a word of RTF.
const QRegularExpression &foreignWords()
{
    static const QRegularExpression words(
        QStringLiteral("Apple|iCloud|CloudKit|macOS|\\bMac\\b|Finder|\\bDMG\\b|\\.dmg\\b|"
                       "Command key|Option key|VoiceOver|Automation access|Input Monitoring|"
                       "Screen Recording|Full Disk Access|Accessibility Grant|"
                       "Universal Clipboard|Firebase|[Pp]asteboard|[Bb]undle identifier|"
                       "Privacy & Security|Accessibility permission|Allow Accessibility|"
                       "Accessibility Settings|Accessibility Setup|in Accessibility\\b|"
                       "return from the desktop's settings|\\x{2318}|"
                       "\\bpublic\\.[a-z0-9-]+"));
    return words;
}

// Names a user never reads: type identifiers ("public.png", "com.example.Type"), settings
// keys and action names ("revealInFileManager"), and the marker and service names other programs
// publish. A download address ending in a disk image is still a user's text.
bool isInternalName(const QString &literal)
{
    static const QRegularExpression identifier(
        QStringLiteral("^(?:[A-Za-z0-9_-]+[./:][A-Za-z0-9_./:-]*|[a-z]+[A-Z][A-Za-z0-9]*)$"));
    static const QStringList publishedNames{QStringLiteral("Pasteboard generator type")};
    if (literal.endsWith(QLatin1String(".dmg"), Qt::CaseInsensitive))
        return false;
    return identifier.match(literal).hasMatch() || publishedNames.contains(literal);
}

struct Literal {
    int line;
    QString text;
};

// The string literals of a C++ source, adjacent ones joined as the compiler joins them;
// comments, character literals and #include lines are skipped.
QList<Literal> stringLiterals(const QString &source)
{
    QList<Literal> found;
    int line = 1;
    bool joinsPrevious = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && next == u'/') {
            i = source.indexOf(u'\n', i) - 1;
            if (i < 0)
                break;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                break;
            line += source.mid(i, end - i).count(u'\n');
            i = end + 1;
        } else if (c == u'#' && source.mid(i, 8) == QLatin1String("#include")) {
            i = source.indexOf(u'\n', i) - 1;
            if (i < 0)
                break;
        } else if (c == u'\'' && !(i > 0 && source.at(i - 1).isDigit())) { // not 60'000
            for (++i; i < source.size() && source.at(i) != u'\''; ++i)
                i += source.at(i) == u'\\';
        } else if (c == u'"') {
            QString text;
            for (++i; i < source.size() && source.at(i) != u'"'; ++i) {
                if (source.at(i) == u'\\')
                    text += source.at(i++);
                text += source.at(i);
            }
            if (joinsPrevious && !found.isEmpty())
                found.last().text += text;
            else
                found.append({line, text});
            joinsPrevious = true;
            continue;
        }
        if (!c.isSpace() && c != u'"' && !(c.isLetter() && (next == u'"' || next == u'8')))
            joinsPrevious = false;
    }
    return found;
}

TEST(UserVisibleTexts, TheLiteralReaderJoinsAdjacentLiteralsAndSkipsComments)
{
    const QList<Literal> literals = stringLiterals(QStringLiteral(
        "#include \"a/Apple.h\"\n// \"Finder\"\nx = u\"one \"\n    u\"two\"; /* \"Mac\" */ "
        "y = '\"'; n = 60'000; z = QStringLiteral(\"three\");"));
    ASSERT_EQ(literals.size(), 2);
    EXPECT_EQ(literals[0].text, QStringLiteral("one two"));
    EXPECT_EQ(literals[0].line, 3);
    EXPECT_EQ(literals[1].text, QStringLiteral("three"));
}

TEST(UserVisibleTexts, TheScanTellsTextsFromInternalNames)
{
    const struct {
        const char *literal;
        bool refused;
    } cases[] = {
        {"Private iCloud Sync", true},
        {"Download DMG", true},
        {"/downloads/Pellora.dmg", true},
        {"Copied on this Mac", true},
        {"Other Pasteboard Formats", true},
        {"Open Accessibility Settings", true},
        {"Enable Pellora in Privacy & Security", true},
        {"\u2318S", true},
        {"Accessibility Mode", false},
        {"Key Posting (XTest)", false},
        {"The public.utf8-plain-text representation is too large", true},
        {"Machine learning", false}, // "Mac" only as a word
        {"\\mac", false},            // the RTF control word
        {"Reveal in File Manager", false},
        {"public.utf8-plain-text", false},
        {"com.apple.is-remote-clipboard", false},
        {"revealInFileManager", false},
    };
    for (const auto &c : cases) {
        const QString literal = QString::fromUtf8(c.literal);
        const bool refused = !isInternalName(literal) && foreignWords().match(literal).hasMatch();
        EXPECT_EQ(refused, c.refused) << c.literal;
    }
}

// Every text table and every other text of the program: no word of the other platform.
TEST(UserVisibleTexts, NoTextNamesAnotherPlatform)
{
    QStringList offences;
    int files = 0;
    QDirIterator sources(QStringLiteral(PELLORA_SOURCE_DIR), {"*.h", "*.cpp"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        for (const Literal &literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
            if (isInternalName(literal.text) || !foreignWords().match(literal.text).hasMatch())
                continue;
            offences << QStringLiteral("%1:%2: %3")
                            .arg(file.fileName(), QString::number(literal.line), literal.text);
        }
    }
    EXPECT_GT(files, 100); // the sources were found
    EXPECT_TRUE(offences.isEmpty()) << offences.join(u'\n').toStdString();
}

} // namespace
