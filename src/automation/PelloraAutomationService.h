#pragma once

#include "automation/PelloraItemEntity.h"
#include "automation/bus/AutomationBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>

namespace pellora {

// An identifier in its one accepted written form: 36 characters, hexadecimal digits of either
// case in groups of 8-4-4-4-12, not the null identifier. None for anything else.
std::optional<QUuid> parseItemIdentifier(QStringView text);

// The actions on the session bus: one object whose one interface has a method per action.
// Only a caller running as the permitted user (the user running Pellora) is served; failures
// are D-Bus errors whose message is the action's error text. Nothing is ever logged.
class PelloraAutomationService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "qen.pellora.Automation")

public:
    static inline const QString serviceName = automationBus::serviceName;
    static inline const QString objectPath = automationBus::objectPath;
    static inline const QString interfaceName = automationBus::interfaceName;
    // The error names: interfaceName + ".Error." + AppUnavailable, ItemUnavailable,
    // TextUnavailable, OperationFailed or StorageFailed (a history store's own error).
    static QString errorName(const std::exception_ptr &error);
    static QString errorMessage(const std::exception_ptr &error);

    // permittedUid: the only user whose calls are served (the tests name another one).
    explicit PelloraAutomationService(uint permittedUid, QObject *parent = nullptr);
    // Serves the process's own user.
    explicit PelloraAutomationService(QObject *parent = nullptr);
    ~PelloraAutomationService() override;

    // Puts the object on the connection (the bus name is the single-instance rule's), which
    // then reads on whatever a caller sends (readWithoutPausing); false when the connection is
    // down or the path is taken.
    bool registerOn(QDBusConnection connection);
    // Registers the record types with Qt's D-Bus marshalling (done by the constructor too).
    static void registerTypes();

    // The longest arguments served, in UTF-16 code units: a longer one is refused before any
    // other work, so that no call can keep the service from answering the next one.
    static constexpr qsizetype maximumChoiceLength = 64;
    static constexpr qsizetype maximumQueryLength = 4096;
    static constexpr qsizetype maximumNameLength = 4096;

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
    // True, with the refusal sent, when value is longer than maximumLength.
    bool refusesLongArgument(const QString &parameter, const QString &value,
                             qsizetype maximumLength);
    // False, with the refusal sent, when the caller is on the bus and not the permitted user.
    bool admitsCaller();
    // Runs the work for a call, turning what it throws into the call's error reply.
    template <typename Work> auto serve(Work work) -> decltype(work());
    void replyWithError(const std::exception_ptr &error);
    void refuseChoice(const QString &parameter, const QString &value, const QStringList &accepted);

    uint m_permittedUid;
    std::optional<QDBusConnection> m_connection;
};

} // namespace pellora
