#include "picker/FilterBar.h"

#include "picker/ClipRowPresentation.h"
#include "picker/PickerPresentation.h"
#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "picker/PickerTexts.h"
#include "picker/SymbolLabel.h"
#include "viewmodel/ViewModel.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace pellora {

namespace {

constexpr int controlHeight = 32;

// The rounded field background the search row sits on.
class SearchRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, AppPalette::controlFill().in(colorSchemeOf(this)));
    }
};

// The Filters button: the filter symbol, "Filters" and, with filters on, the count badge; all
// in the accent colour while any filter is on.
class FilterButton : public QToolButton {
public:
    explicit FilterButton(QWidget *parent)
        : QToolButton(parent)
    {
        setPopupMode(QToolButton::InstantPopup);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(controlHeight);
        setAttribute(Qt::WA_Hover);
    }

    void setFilterState(const QString &symbol, const QString &badge, bool active)
    {
        m_symbol = symbol;
        m_badge = badge;
        m_active = active;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(pickerFonts::body(font()));
        int width = 6 + 15 + 5 + metrics.horizontalAdvance(pickerTexts::filters.toString()) + 6;
        if (!m_badge.isEmpty())
            width += 5 + 16;
        return {width, controlHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor accent = AppPalette::accent().in(scheme);
        QColor color = m_active ? accent : AppPalette::primaryText(scheme);
        if (!isEnabled())
            color = AppPalette::mutedText().in(scheme);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, withOpacity(AppPalette::controlFill().in(scheme),
                                            underMouse() || isDown() ? 1.0 : 0.0));
        int x = 6;
        const int middle = height() / 2;
        painter.drawPixmap(
            QPoint(x, middle - 7),
            PickerSymbols::pixmap(m_symbol, QSize(15, 15), color, devicePixelRatioF()));
        x += 15 + 5;
        const QFont font = pickerFonts::body(this->font());
        painter.setFont(font);
        painter.setPen(color);
        const QString title = pickerTexts::filters.toString();
        const int titleWidth = QFontMetrics(font).horizontalAdvance(title);
        painter.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignVCenter, title);
        x += titleWidth + 5;
        if (!m_badge.isEmpty()) {
            const QRect badge(x, middle - 8, 16, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(badge);
            painter.setFont(pickerFonts::sized(this->font(), 10, QFont::Bold));
            painter.setPen(AppPalette::accentForeground().in(scheme));
            painter.drawText(badge, Qt::AlignCenter, m_badge);
        }
    }

private:
    QString m_symbol;
    QString m_badge;
    bool m_active = false;
};

// A menu shows "&" as the mnemonic mark; application names ("Fish & Chips") keep theirs.
QString asMenuText(QString text)
{
    return text.replace(u'&', u"&&"_qs);
}

// A submenu of one filter: its label and symbol, its title as a section, then one exclusive,
// checkable choice per value; choosing one calls choose with it.
template <typename Value>
void addFilterSubmenu(QMenu *menu, const QString &symbol, const QColor &iconColor,
                      const QString &label, const QString &section,
                      const QList<std::pair<QString, Value>> &choices, const Value &current,
                      const std::function<void(const Value &)> &choose)
{
    QMenu *submenu = menu->addMenu(PickerSymbols::icon(symbol, iconColor), asMenuText(label));
    takeSchemeOf(menu, submenu);
    submenu->addSection(section);
    auto *group = new QActionGroup(submenu);
    group->setExclusive(true);
    for (const auto &[title, value] : choices) {
        QAction *action = submenu->addAction(asMenuText(title));
        action->setCheckable(true);
        action->setChecked(value == current);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, submenu, [choose, value] { choose(value); });
    }
}

} // namespace

FilterBar::FilterBar(ViewModel &viewModel, PasteCallback onPaste, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onPaste(std::move(onPaste))
    , m_searchRow(new SearchRow(this))
    , m_magnifier(new SymbolLabel(QSize(16, 16), 14, m_searchRow))
    , m_field(new QLineEdit(m_searchRow))
    , m_clear(new QToolButton(m_searchRow))
    , m_filterButton(new FilterButton(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("pellora.filterBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 6);
    layout->setSpacing(6);

    auto *row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(7);
    m_searchRow->setMinimumHeight(controlHeight);
    m_magnifier->setSymbol(QStringLiteral("magnifyingglass"),
                           SymbolLabel::named(AppPalette::secondaryText()));
    row->addWidget(m_magnifier);

    m_field->setObjectName(QStringLiteral("pellora.search"));
    m_field->setAccessibleName(pickerTexts::searchPlaceholder.toString());
    m_field->setFrame(false);
    m_field->setFont(pickerFonts::body(font()));
    // The row draws the field's background; the field itself stays see-through.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    row->addWidget(m_field, 1);

    m_clear->setObjectName(QStringLiteral("pellora.search.clear"));
    m_clear->setAccessibleName(pickerTexts::clearSearch.toString());
    m_clear->setToolTip(pickerTexts::clearSearch.toString());
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setIconSize(QSize(14, 14));
    row->addWidget(m_clear);
    layout->addWidget(m_searchRow, 1);

    m_filterButton->setObjectName(QStringLiteral("pellora.filters"));
    m_filterButton->setMenu(m_menu);
    layout->addWidget(m_filterButton);

    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_viewModel.setSearchQuery(text); });
    connect(m_field, &QLineEdit::returnPressed, this, &FilterBar::submitSearch);
    connect(m_clear, &QToolButton::clicked, this, [this] { m_viewModel.setSearchQuery({}); });
    connect(m_menu, &QMenu::aboutToShow, this, &FilterBar::rebuildFilterMenu);
    for (auto signal : {&ViewModel::searchQueryChanged, &ViewModel::searchFiltersChanged,
                        &ViewModel::pickerSearchEnabledChanged, &ViewModel::clipsChanged})
        connect(&viewModel, signal, this, &FilterBar::syncFromViewModel);
    // The query is published before the list is filtered for it: the typed letter goes on the
    // screen at once (once synced above), not after the filtering of a long history.
    connect(&viewModel, &ViewModel::searchQueryChanged, this, [this] {
        if (m_searchRow->isVisible())
            m_searchRow->repaint();
    });
    syncFromViewModel();
}

QMenu *FilterBar::filterMenu()
{
    rebuildFilterMenu();
    return m_menu;
}

void FilterBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        syncFromViewModel();
}

void FilterBar::syncFromViewModel()
{
    const QString &query = m_viewModel.searchQuery();
    if (m_field->text() != query)
        m_field->setText(query);
    const bool enabled = m_viewModel.pickerSearchEnabled();
    m_field->setPlaceholderText(searchPlaceholder(enabled));
    m_field->setEnabled(enabled);
    m_clear->setVisible(showsClearButton(query));
    m_clear->setIcon(PickerSymbols::icon(QStringLiteral("xmark.circle.fill"),
                                         AppPalette::secondaryText().in(colorSchemeOf(this))));

    const ClipboardSearchFilters &filters = m_viewModel.searchFilters();
    auto *button = static_cast<FilterButton *>(m_filterButton);
    button->setFilterState(filterMenuSymbol(filters), filterBadgeText(filters),
                           filters.hasActiveFilters());
    button->setEnabled(enabled);
    button->setToolTip(filterMenuToolTip(filters));
    button->setAccessibleName(filterMenuAccessibilityLabel(filters));
}

void FilterBar::submitSearch()
{
    if (const std::optional<ClipboardItem> selected = m_viewModel.selectedClip()) {
        if (m_onPaste)
            m_onPaste(*selected);
    }
}

void FilterBar::rebuildFilterMenu()
{
    namespace texts = pickerTexts;
    m_menu->clear();
    // A menu is a window of its own: it takes the picker's scheme, not the application's.
    takeSchemeOf(this, m_menu);
    const ClipboardSearchFilters filters = m_viewModel.searchFilters();
    const QList<ClipboardSourceApplication> applications =
        m_viewModel.sourceApplications();
    const QColor iconColor = AppPalette::primaryText(colorSchemeOf(this));
    // Each choice replaces one field of the current filters and stores the whole value once.
    const auto write = [this](auto change) {
        ClipboardSearchFilters changed = m_viewModel.searchFilters();
        change(changed);
        m_viewModel.setSearchFilters(changed);
    };

    QList<std::pair<QString, std::optional<ClipboardItem::Kind>>> kinds{
        {texts::allTypes.toString(), std::nullopt}};
    for (ClipboardItem::Kind kind : ClipboardItem::allKinds)
        kinds.append({kindWord(kind), kind});
    addFilterSubmenu<std::optional<ClipboardItem::Kind>>(
        m_menu, u"square.stack"_qs, iconColor, typeSubmenuLabel(filters),
        texts::contentType.toString(), kinds, filters.kind, [write](const auto &kind) {
            write([&](ClipboardSearchFilters &changed) { changed.kind = kind; });
        });

    QList<std::pair<QString, std::optional<QString>>> sources{
        {texts::allApplications.toString(), std::nullopt}};
    for (const ClipboardSourceApplication &application : applications)
        sources.append({application.name, application.id});
    addFilterSubmenu<std::optional<QString>>(
        m_menu, u"app"_qs, iconColor, sourceSubmenuLabel(filters, applications),
        texts::sourceApplication.toString(), sources, filters.sourceApplicationBundleIdentifier,
        [write](const auto &id) {
            write([&](ClipboardSearchFilters &changed) {
                changed.sourceApplicationBundleIdentifier = id;
            });
        });

    QList<std::pair<QString, ClipboardAgeFilter>> ages;
    for (ClipboardAgeFilter value : allClipboardAgeFilters)
        ages.append({ageOptionTitle(value), value});
    addFilterSubmenu<ClipboardAgeFilter>(
        m_menu, u"calendar"_qs, iconColor, ageSubmenuLabel(filters), texts::age.toString(), ages,
        filters.age, [write](const auto &value) {
            write([&](ClipboardSearchFilters &changed) { changed.age = value; });
        });

    QList<std::pair<QString, ClipboardPinnedFilter>> pins;
    for (ClipboardPinnedFilter value : allClipboardPinnedFilters)
        pins.append({pinnedOptionTitle(value), value});
    addFilterSubmenu<ClipboardPinnedFilter>(
        m_menu, u"pin"_qs, iconColor, pinnedSubmenuLabel(filters), texts::pinnedStatus.toString(),
        pins, filters.pinned, [write](const auto &value) {
            write([&](ClipboardSearchFilters &changed) { changed.pinned = value; });
        });

    m_menu->addSeparator();
    QAction *reset = m_menu->addAction(PickerSymbols::icon(u"arrow.counterclockwise"_qs, iconColor),
                                       texts::resetAllFilters.toString());
    reset->setObjectName(QStringLiteral("pellora.filters.reset"));
    reset->setEnabled(filters.hasActiveFilters());
    connect(reset, &QAction::triggered, this,
            [this] { m_viewModel.resetFilters(); });
}

} // namespace pellora
