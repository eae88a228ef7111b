#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>

namespace pellora {

class CallerIdentities;

// One Pellora per desktop session: the first copy owns the name "qen.pellora" on the session
// bus; a later copy asks it to show itself and then ends. Without a session bus the rule cannot
// be applied here (the history folder's lock still keeps a second copy out).
class SingleInstance final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "qen.pellora.Application")

public:
    static inline const QString serviceName = QStringLiteral("qen.pellora");
    static inline const QString objectPath = QStringLiteral("/qen/pellora");
    // How long a running copy is given to answer one request to show itself.
    static constexpr int activationTimeoutMilliseconds = 2000;
    static constexpr int claimAttempts = 3;

    enum class Outcome {
        // This copy owns the name: it is the one that runs.
        firstInstance,
        // Another copy owns it and was asked to show itself: this copy ends.
        anotherInstanceActivated,
        // Another copy owns it but never answered (busy or stopped): this copy ends too, as
        // two copies on one history would undo each other's saves.
        ownerNotAnswering,
        // A program of another user owns the name on a shared bus: it is not ours to call.
        ownedByAnotherUser,
        // No session bus (or the bus would not give the name): run without the rule.
        busUnavailable,
    };

    // bus: where the name is claimed (the session bus). lookups: another connection to it, on
    // which the user of a copy that asks is learnt without waiting (see CallerIdentities).
    SingleInstance(QDBusConnection bus, QDBusConnection lookups, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or finds who holds it; a holder that does not answer is asked again
    // (it may be ending, or just busy) up to claimAttempts times.
    Outcome claim();
    bool ownsName() const { return m_ownsName; }
    // showHandler runs when a later copy asks this one to show itself; a request made before
    // there was a handler is run by the handler set.
    void setShowHandler(std::function<void()> showHandler);

public Q_SLOTS:
    // Called over the bus by a later copy; only a caller of the same user is obeyed. Answered
    // once the bus has told the caller's user (at once when it is known), never by waiting for
    // the bus on the main thread: a script that calls it in a loop, or a call queued behind
    // large calls still to be read, never holds up the picker.
    Q_SCRIPTABLE void Activate();

private:
    void show();

    QDBusConnection m_bus;
    CallerIdentities *m_callers;
    std::function<void()> m_showHandler;
    bool m_showRequested = false;
    bool m_ownsName = false;
};

} // namespace pellora
