#pragma once

#include "settings/LabeledRow.h"

#include <QUrl>

class QLabel;

namespace pellora {

// A labelled web link: activating the value opens its address in the desktop's browser. An
// address that is not an http or https address is shown as plain text and opens nothing.
class LinkRow : public LabeledRow {
    Q_OBJECT

public:
    LinkRow(const QString &title, const QString &value, const QString &url,
            QWidget *parent = nullptr);

    // The address the link opens; empty when the row shows no link.
    QUrl link() const { return m_url; }
    QLabel *valueLabel() const { return m_value; }

private:
    QLabel *m_value;
    QUrl m_url;
};

} // namespace pellora
