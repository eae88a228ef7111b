#pragma once

#include "picker/PickerCallbacks.h"

#include <QWidget>

class QLineEdit;
class QMenu;
class QToolButton;

namespace pellora {

class SymbolLabel;
class ViewModel;

// The search field and the Filters menu above the list. Both only write the view model's
// searchQuery and searchFilters; the view model refreshes the list. While the picker was
// opened in hold mode (pickerSearchEnabled false) neither can be used.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    // onPaste: Return in the field pastes the selected item.
    FilterBar(ViewModel &viewModel, PasteCallback onPaste, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *filterButton() const { return m_filterButton; }
    // The Filters menu, rebuilt from the view model each time it opens (and by this call).
    QMenu *filterMenu();

protected:
    void changeEvent(QEvent *event) override;

private:
    void syncFromViewModel();
    void rebuildFilterMenu();
    void submitSearch();

    ViewModel &m_viewModel;
    PasteCallback m_onPaste;
    QWidget *m_searchRow;
    SymbolLabel *m_magnifier;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QToolButton *m_filterButton;
    QMenu *m_menu;
};

} // namespace pellora
