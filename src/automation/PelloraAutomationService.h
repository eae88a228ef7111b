#pragma once

#include "automation/CallGate.h"
#include "automation/PelloraItemEntity.h"
#include "automation/bus/AutomationBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pellora {

class CallerIdentities;

// An identifier in its one accepted written form: 36 characters, hexadecimal digits of either
// case in groups of 8-4-4-4-12, not the null identifier. None for anything else.
std::optional<QUuid> parseItemIdentifier(QStringView text);

// The actions on the session bus: one object whose one interface has a method per action.
// Only a caller running as the permitted user (the user running Pellora) is served; failures
// are D-Bus errors whose message is the action's error text. Nothing is ever logged.
//
// A call that no action accepts (an argument over its limit) is refused at the connection's
// door, on the thread that reads it, and never reaches the main thread. The caller's user is
// learnt from the bus in the background, once per caller: every call is answered when its work
// is done, never by waiting for the bus on the main thread.
class PelloraAutomationService final : public QObject, public CallGate, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "qen.pellora.Automation")

public:
    static inline const QString serviceName = automationBus::serviceName;
    static inline const QString objectPath = automationBus::objectPath;
    static inline const QString interfaceName = automationBus::interfaceName;
    // The error names: interfaceName + ".Error." + AppUnavailable, ItemUnavailable,
    // TextUnavailable, OperationFailed or StorageFailed (a history store's own error); the
    // bus's InvalidArgs for a text over the limit, as for any argument over its limit.
    static QString errorName(const std::exception_ptr &error);
    static QString errorMessage(const std::exception_ptr &error);

    // permittedUid: the only user whose calls are served (the tests name another one).
    explicit PelloraAutomationService(uint permittedUid, QObject *parent = nullptr);
    // Serves the process's own user.
    explicit PelloraAutomationService(QObject *parent = nullptr);
    ~PelloraAutomationService() override;

    // Puts the object on the connection (the bus name is the single-instance rule's) behind its
    // door (ServingConnection); false when the connection is down or the path is taken.
    // lookups: another connection to the same bus, on which callers' users are asked. The
    // answers there never queue behind the calls that this connection has still to read, nor
    // wait while it pauses reading with the calls it holds (a call waiting for its caller's user
    // among them).
    bool registerOn(QDBusConnection connection, QDBusConnection lookups);
    // Whether a call to one of the actions has come in (counted where the connection is read,
    // before it reaches the main thread) and is not served yet: on its way to the main thread
    // or waiting to learn its caller's user.
    bool hasCallsToServe() const override;
    // Runs `then` once every call that has come in so far is served (its work done, or under
    // way when it answers later): at once when there is none. Calls that come later do not
    // hold it back.
    void whenCallsServed(std::function<void()> then) override;
    // Lets the calls' work run, those that came in before first: until then a call that has
    // reached the object waits. The program puts the service on the bus, under its name, before
    // it has built what the actions use, so that a caller waits for the answer rather than
    // finding no one; it opens the service once the answers can be given.
    void startServing() override;
    // Registers the record types with Qt's D-Bus marshalling (done by the constructor too).
    static void registerTypes();

    // The longest arguments served, in UTF-16 code units: a longer one is refused at the door,
    // so that no call can keep the service from answering the next one.
    static constexpr qsizetype maximumChoiceLength = automationBus::maximumChoiceLength;
    static constexpr qsizetype maximumQueryLength = automationBus::maximumQueryLength;
    static constexpr qsizetype maximumNameLength = automationBus::maximumNameLength;

    // Each method answers its caller on the bus once the work is done, with the declared result
    // (which the bus's introspection shows); called other than over the bus, it does the work
    // and returns an empty result.
public Q_SLOTS:
    Q_SCRIPTABLE QString GetLatestClip();
    Q_SCRIPTABLE QList<pellora::AutomationEntityRecord>
    SearchClipboardHistory(const QString &query);
    // item: the identifier; action: "copy" or "paste".
    Q_SCRIPTABLE void CopyOrPasteClipboardItem(const QString &item, const QString &action);
    // An empty title, folder or keyword counts as none.
    Q_SCRIPTABLE void CreatePinnedClipboardItem(const QString &text, const QString &title,
                                                bool createAsSnippet, const QString &folder,
                                                const QString &keyword);
    // "fifteenMinutes", "oneHour" or "indefinitely".
    Q_SCRIPTABLE void PausePelloraMonitoring(const QString &duration);
    Q_SCRIPTABLE void ResumePelloraMonitoring();
    // "fiveMinutes", "fifteenMinutes" or "sixtyMinutes".
    Q_SCRIPTABLE void ClearRecentPelloraHistory(const QString &range);

private:
    // Where a call's answer goes: the message it came in on the bus, or none for a call made
    // in-process, whose answer goes nowhere.
    struct Caller {
        std::optional<QDBusMessage> call;
        std::optional<QDBusConnection> bus;

        void answer(const QVariantList &values) const;
        void refuse(const QString &errorName, const QString &message) const;
        void refuse(const std::exception_ptr &error) const;
    };
    // What a call's work gives: the answer's values, or none when the work answers (or has
    // arranged to answer) itself.
    using Outcome = std::optional<QVariantList>;

    // Runs work(caller) once the caller is known to be the permitted user, now or when the bus
    // has told; refuses the call otherwise. What work throws becomes the call's error.
    template <typename Work> void serve(Work work);
    static void refuseChoice(const Caller &caller, const QString &parameter, const QString &value,
                             const QStringList &accepted);

    uint m_permittedUid;
    std::optional<QDBusConnection> m_connection;
    CallerIdentities *m_callers = nullptr;
    bool isServedUpTo(qint64 call) const;
    void runWhenCallsServed();

    // The calls to the actions are numbered in the order they come: those let in at the door
    // (where the connection is read), those begun on the main thread, and those of the begun
    // that still wait to learn their caller's user.
    std::shared_ptr<std::atomic<qint64>> m_callsLetIn = std::make_shared<std::atomic<qint64>>();
    qint64 m_callsBegun = 0;
    std::set<qint64> m_callsWaitingForCaller;
    // Until startServing: whether the work may run, and the work of the calls that wait for it.
    bool m_serving = false;
    std::vector<std::function<void()>> m_heldWork;
    std::vector<std::pair<qint64, std::function<void()>>> m_whenCallsServed;
};

} // namespace pellora
