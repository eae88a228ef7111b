#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pellora {

class ViewModel;

// The paste-queue panel: "Paste Queue" with Reset and Cancel, then one row per queued item
// (head first) with its position, its title and buttons to move it earlier or later or take it
// out. It keeps nothing of its own: it is rebuilt from the view model whenever the queue or
// the history changes, and every button goes through a view-model operation.
class PasteQueueView : public QWidget {
    Q_OBJECT

public:
    explicit PasteQueueView(ViewModel &viewModel, QWidget *parent = nullptr);

    // The number of rows shown (entries whose item is gone are not shown).
    int rowCount() const { return m_rowCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    ViewModel &m_viewModel;
    QVBoxLayout *m_rows;
    int m_rowCount = 0;
};

} // namespace pellora
