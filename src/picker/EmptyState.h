#pragma once

#include "picker/PickerPresentation.h"

#include <QWidget>

class QLabel;
class QLayout;

namespace pellora {

class SymbolLabel;

// A symbol, a title and an explanation, centred where the list would be: the empty history
// ("No clips yet", "Monitoring is paused") and the search that matches nothing.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(QWidget *parent = nullptr);

    void setTexts(const EmptyStateTexts &texts);
    QString title() const;
    // The explanation takes the whole width and as many lines as it needs (the preview's
    // missing file names its full path); by default it is a short note of at most two lines.
    void showWholeExplanation();

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleTexts();

    SymbolLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_explanation;
    QLayout *m_explanationRow;
};

} // namespace pellora
