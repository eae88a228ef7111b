#pragma once

#include <QPushButton>

namespace pellora {

// The picker's two button looks, drawn from the picker's colours in either scheme: a link (accent
// text, underlined under the pointer or with focus) and a prominent button (accent fill,
// accent-foreground text).
class PickerButton : public QPushButton {
    Q_OBJECT

public:
    enum class Look { link, prominent };

    PickerButton(const QString &title, Look look, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace pellora
