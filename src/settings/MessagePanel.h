#pragma once

#include "settings/SettingsPanel.h"

namespace pellora {

class ColoredLabel;

// A titled message in a panel of its own: the title in the headline font, the message below it
// in the secondary text colour, wrapped over as many lines as it needs.
class MessagePanel : public SettingsPanel {
    Q_OBJECT

public:
    MessagePanel(const QString &title, const QString &message, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString title() const;
    QString message() const;

private:
    ColoredLabel *m_title;
    ColoredLabel *m_message;
};

} // namespace pellora
