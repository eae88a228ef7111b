// The five shared building blocks and the section table, offscreen.
#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "settings/FileDialogFolder.h"
#include "settings/LinkRow.h"
#include "settings/MessagePanel.h"
#include "settings/MetricTile.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "settings/StatusRow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace pellora {
namespace {

QImage render(QWidget &widget)
{
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

TEST(SettingsSectionTest, RawValuesAreTheTitlesAndReadBackExactly)
{
    QStringList titles;
    for (SettingsSection section : allSettingsSections) {
        titles << title(section);
        EXPECT_EQ(settingsSectionFromRawValue(rawValue(section)), section);
        EXPECT_TRUE(SettingsSymbols::canDraw(symbolName(section)))
            << symbolName(section).toStdString();
    }
    EXPECT_EQ(titles, QStringList({u"General"_qs, u"Shortcuts"_qs, u"History"_qs, u"Privacy"_qs,
                                   u"Features"_qs, u"Ecosystem"_qs, u"About"_qs}));
    for (const QString &other : {u"general"_qs, u"SHORTCUTS"_qs, u""_qs, u"General "_qs})
        EXPECT_FALSE(settingsSectionFromRawValue(other).has_value()) << other.toStdString();
    EXPECT_EQ(subtitle(SettingsSection::about), u"App identity and version."_qs);
    EXPECT_EQ(symbolName(SettingsSection::history), u"clock.arrow.circlepath"_qs);
    // A keyboard, not the other platform's command-key glyph.
    EXPECT_EQ(symbolName(SettingsSection::shortcuts), u"keyboard"_qs);
}

TEST(SettingsPanelTest, StacksRowsNineApartAndEndsWithAHairline)
{
    QWidget page;
    applyColorScheme(&page, ColorScheme::light);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *first = new SettingsPanel(&page);
    QList<QPushButton *> controls;
    for (int i = 0; i < 3; ++i) {
        controls << new QPushButton(QStringLiteral("Control %1").arg(i));
        first->addRow(controls.last());
    }
    auto *second = new SettingsPanel(&page);
    second->addRow(new QLabel(QStringLiteral("Second")));
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    page.resize(400, 300);
    const QImage image = render(page);

    EXPECT_EQ(controls[1]->y() - (controls[0]->y() + controls[0]->height()), 9);
    EXPECT_EQ(controls[2]->y() - (controls[1]->y() + controls[1]->height()), 9);
    for (QPushButton *control : controls)
        EXPECT_EQ(control->x(), 2);
    // Ten points under the last control, the last of them the hairline.
    const int bottomOfControls = controls[2]->y() + controls[2]->height();
    EXPECT_EQ(first->height() - bottomOfControls, 10);
    const QColor background = AppPalette::windowBackground().in(ColorScheme::light);
    for (SettingsPanel *panel : {first, second}) {
        const int hairline = panel->y() + panel->height() - 1;
        EXPECT_NE(image.pixelColor(200, hairline), background) << "no hairline under a panel";
        EXPECT_EQ(image.pixelColor(200, hairline - 1), background);
    }
}

TEST(MessagePanelTest, LongMessageWrapsInTheSecondaryColour)
{
    QWidget page;
    applyColorScheme(&page, ColorScheme::dark);
    auto *layout = new QVBoxLayout(&page);
    const QString message = QString(u"A failure that explains itself at length. "_qs).repeated(8);
    auto *panel = new MessagePanel(u"Login Item"_qs, message, &page);
    layout->addWidget(panel);
    page.resize(320, 400);
    render(page);
    auto *text = panel->findChild<ColoredLabel *>(u"messageText"_qs);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), message);
    EXPECT_GT(text->height(), 3 * text->fontMetrics().height());
    EXPECT_EQ(text->palette().color(QPalette::WindowText),
              AppPalette::secondaryText().in(ColorScheme::dark));
    EXPECT_EQ(panel->title(), u"Login Item"_qs);
}

TEST(MetricTileTest, LongValueShrinksToFourFifthsBeforeItIsCut)
{
    MetricTile tile(u"Items"_qs, u"12"_qs);
    tile.resize(200, 60);
    render(tile);
    EXPECT_EQ(tile.valuePixelSize(), MetricTile::valueSize);
    EXPECT_EQ(tile.shownValue(), u"12"_qs);

    // A little too wide: drawn smaller, whole.
    QString value = u"1234567890"_qs;
    QFont full = tile.font();
    full.setPixelSize(MetricTile::valueSize);
    full.setWeight(QFont::DemiBold);
    const int fullWidth = QFontMetrics(full).horizontalAdvance(value);
    tile.resize(fullWidth * 0.92 + 4, 60);
    tile.setValue(value);
    EXPECT_LT(tile.valuePixelSize(), MetricTile::valueSize);
    EXPECT_GE(tile.valuePixelSize(), qCeil(MetricTile::valueSize * MetricTile::smallestScale));
    EXPECT_EQ(tile.shownValue(), value);

    // Far too wide: smallest size, then cut with an ellipsis.
    tile.setValue(value.repeated(5));
    EXPECT_EQ(tile.valuePixelSize(), qCeil(MetricTile::valueSize * MetricTile::smallestScale));
    EXPECT_TRUE(tile.shownValue().endsWith(QChar(0x2026)));
}

TEST(StatusRowTest, OnlyTheSymbolTakesTheStateColour)
{
    QWidget page;
    applyColorScheme(&page, ColorScheme::light);
    auto *row = new StatusRow(u"Monitoring"_qs, u"Active"_qs, AppPalette::success(),
                              u"checkmark.circle.fill"_qs, &page);
    page.resize(300, 40);
    row->resize(300, 30);
    render(page);
    auto *value = row->findChild<ColoredLabel *>(u"statusValue"_qs);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->palette().color(QPalette::WindowText),
              AppPalette::primaryText(ColorScheme::light));
    EXPECT_EQ(value->font().weight(), QFont::Medium);
    EXPECT_EQ(&row->color(), &AppPalette::success());
    EXPECT_EQ(row->symbolName(), u"checkmark.circle.fill"_qs);
    // The symbol is drawn in the success colour.
    auto *symbol = row->findChild<QLabel *>(u"statusSymbol"_qs);
    ASSERT_NE(symbol, nullptr);
    const QImage pixels = symbol->pixmap().toImage();
    const QColor success = AppPalette::success().in(ColorScheme::light);
    bool found = false;
    for (int y = 0; y < pixels.height() && !found; ++y)
        for (int x = 0; x < pixels.width() && !found; ++x) {
            const QColor pixel = pixels.pixelColor(x, y);
            found = pixel.alpha() == 255 && pixel.rgb() == success.rgb();
        }
    EXPECT_TRUE(found);
}

TEST(LinkRowTest, OnlyWebAddressesBecomeLinks)
{
    const struct {
        QString url;
        bool isLink;
    } cases[] = {
        {u"https://pellora.example/"_qs, true}, {u"http://pellora.example/help"_qs, true},
        {u"file:///etc/passwd"_qs, false},      {u"javascript:alert(1)"_qs, false},
        {u"not an address"_qs, false},
    };
    for (const auto &c : cases) {
        LinkRow row(u"Website"_qs, u"pellora.example"_qs, c.url);
        EXPECT_EQ(!row.link().isEmpty(), c.isLink) << c.url.toStdString();
        EXPECT_EQ(row.valueLabel()->textFormat() == Qt::RichText, c.isLink);
    }
    // The shown text is never read as markup.
    LinkRow marked(u"Site"_qs, u"<b>x</b>"_qs, u"https://a.example/"_qs);
    EXPECT_TRUE(marked.valueLabel()->text().contains(u"&lt;b&gt;x&lt;/b&gt;"_qs));
}

// The file dialogs open in the home folder, then where the user last chose a file; never in
// the folder the program was started from.
TEST(FileDialogFolderTest, OpensAtHomeThenWhereTheLastFileWasChosen)
{
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    QFileDialog first;
    FileDialogFolder::prepare(first);
    EXPECT_EQ(QDir(first.directory()).absolutePath(), QDir::home().absolutePath());
    EXPECT_TRUE(first.testOption(QFileDialog::DontUseNativeDialog));

    QTemporaryDir backups;
    first.fileSelected(backups.filePath(u"Pellora Backup.pellorabackup"_qs));
    QFileDialog second;
    FileDialogFolder::prepare(second);
    EXPECT_EQ(QDir(second.directory()).absolutePath(), QDir(backups.path()).absolutePath());
}

} // namespace
} // namespace pellora
