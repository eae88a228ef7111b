#pragma once

#include <QDBusContext>
#include <QObject>
#include <functional>

namespace pellora {

// One Pellora per desktop session: the first copy owns the name "qen.pellora" on the session
// bus; a later copy asks it to show itself and then ends. Without a session bus every copy
// runs on its own (the rule cannot be applied, and the application still works).
class SingleInstance final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "qen.pellora.Application")

public:
    static inline const QString serviceName = QStringLiteral("qen.pellora");
    static inline const QString objectPath = QStringLiteral("/qen/pellora");

    enum class Outcome {
        // This copy owns the name: it is the one that runs.
        firstInstance,
        // Another copy owns it and was asked to show itself: this copy ends.
        anotherInstanceActivated,
        // No session bus (or the name could not be taken): run without the rule.
        busUnavailable,
    };

    // showHandler runs when a later copy asks this one to show itself.
    explicit SingleInstance(std::function<void()> showHandler, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome claim();

public Q_SLOTS:
    // Called over the bus by a later copy; only a caller of the same user is obeyed.
    Q_SCRIPTABLE void Activate();

private:
    std::function<void()> m_showHandler;
    bool m_ownsName = false;
};

} // namespace pellora
