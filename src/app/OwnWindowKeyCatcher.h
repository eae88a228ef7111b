#pragma once

#include <QObject>
#include <functional>

namespace pellora {

// While it exists, takes the key presses and releases that reach the program's own windows and
// hands each one's X keycode to `setAside`, in their order; a key set aside never reaches the
// window. Keys that `setAside` refuses go on to the window as usual. A paste chosen in the
// picker holds the user's typing from the choice on, but the keys the server handed the picker
// before that hold began are already on their way to it: these are caught here, so that they
// follow the paste too. Main thread only.
class OwnWindowKeyCatcher final : public QObject {
public:
    using SetAside = std::function<bool(unsigned char keycode, bool down)>;

    explicit OwnWindowKeyCatcher(SetAside setAside);
    ~OwnWindowKeyCatcher() override;
    OwnWindowKeyCatcher(const OwnWindowKeyCatcher &) = delete;
    OwnWindowKeyCatcher &operator=(const OwnWindowKeyCatcher &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SetAside m_setAside;
};

} // namespace pellora
