#include "automation/PelloraAutomationService.h"

#include "automation/AutomationCallDoor.h"
#include "automation/CallerIdentities.h"
#include "automation/PelloraIntentBridge.h"
#include "automation/PelloraIntents.h"
#include "automation/bus/AutomationTexts.h"
#include "automation/bus/ServingConnection.h"
#include "viewmodel/PelloraIntentError.h"
#include "viewmodel/ViewModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <unistd.h>

namespace pellora {

namespace {

std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString errorSuffix(PelloraIntentError::Case errorCase)
{
    switch (errorCase) {
    case PelloraIntentError::Case::appUnavailable:
        return QStringLiteral("AppUnavailable");
    case PelloraIntentError::Case::itemUnavailable:
        return QStringLiteral("ItemUnavailable");
    case PelloraIntentError::Case::textUnavailable:
        return QStringLiteral("TextUnavailable");
    case PelloraIntentError::Case::operationFailed:
    case PelloraIntentError::Case::textTooLong:
        break;
    }
    return QStringLiteral("OperationFailed");
}

AutomationEntityRecord recordOf(const PelloraItemEntity &entity)
{
    return {.id = entity.id.toString(QUuid::WithoutBraces).toUpper(),
            .kind = ClipboardItem::kindRawValue(entity.kind),
            .copiedAt = entity.copiedAt.toDateTime().toUTC().toString(Qt::ISODateWithMs),
            .isPinned = entity.isPinned,
            .title = entity.title(),
            .subtitle = entity.subtitle()};
}

} // namespace

std::optional<QUuid> parseItemIdentifier(QStringView text)
{
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (text.size() != 36 || !form.match(text.toString()).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QString PelloraAutomationService::errorName(const std::exception_ptr &error)
{
    QString suffix = QStringLiteral("OperationFailed");
    try {
        std::rethrow_exception(error);
    } catch (const PelloraIntentError &intentError) {
        // Refused as the bus refuses any argument that a method does not take.
        if (intentError.errorCase() == PelloraIntentError::Case::textTooLong)
            return QDBusError::errorString(QDBusError::InvalidArgs);
        suffix = errorSuffix(intentError.errorCase());
    } catch (const Error &) {
        suffix = QStringLiteral("StorageFailed");
    } catch (...) {
    }
    return interfaceName + QStringLiteral(".Error.") + suffix;
}

QString PelloraAutomationService::errorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &known) {
        return known.errorDescription();
    } catch (...) {
    }
    return PelloraIntentError::operationFailed().errorDescription();
}

PelloraAutomationService::PelloraAutomationService(uint permittedUid, QObject *parent)
    : QObject(parent)
    , m_permittedUid(permittedUid)
{
    registerTypes();
}

PelloraAutomationService::PelloraAutomationService(QObject *parent)
    : PelloraAutomationService(::getuid(), parent)
{
}

PelloraAutomationService::~PelloraAutomationService()
{
    if (m_connection) {
        m_connection->unregisterObject(objectPath);
        ServingConnection::setDoor(*m_connection, objectPath, {});
    }
}

void PelloraAutomationService::registerTypes()
{
    registerAutomationBusTypes();
}

bool PelloraAutomationService::registerOn(QDBusConnection connection, QDBusConnection lookups)
{
    if (!ServingConnection::serve(connection, automationBus::largestCallBytes) ||
        !ServingConnection::serve(lookups, automationBus::largestCallBytes)) {
        return false;
    }
    // The door stands before the object: no call reaches it unchecked.
    ServingConnection::setDoor(
        connection, objectPath,
        [door = AutomationCallDoor(staticMetaObject), letIn = m_callsLetIn](DBusMessage *call) {
            std::optional<CallRefusal> refusal = door.refusalOf(call);
            // Let in with the method's own signature (and so within the connection's read limit,
            // which the door's limits keep): Qt hands it to its slot, which serves it.
            if (!refusal && door.isAction(call))
                ++*letIn;
            return refusal;
        });
    if (!connection.registerObject(objectPath, interfaceName, this,
                                   QDBusConnection::ExportScriptableSlots)) {
        ServingConnection::setDoor(connection, objectPath, {});
        return false;
    }
    delete m_callers;
    m_callers = new CallerIdentities(lookups, this);
    m_connection = connection;
    return true;
}

void PelloraAutomationService::startServing()
{
    m_serving = true;
    for (const std::function<void()> &work : std::exchange(m_heldWork, {}))
        work();
}

bool PelloraAutomationService::hasCallsToServe() const
{
    return !isServedUpTo(*m_callsLetIn);
}

bool PelloraAutomationService::isServedUpTo(qint64 call) const
{
    return m_callsBegun >= call &&
           (m_callsWaitingForCaller.empty() || *m_callsWaitingForCaller.begin() > call);
}

void PelloraAutomationService::whenCallsServed(std::function<void()> then)
{
    m_whenCallsServed.emplace_back(*m_callsLetIn, std::move(then));
    runWhenCallsServed();
}

void PelloraAutomationService::runWhenCallsServed()
{
    std::vector<std::function<void()>> due;
    std::erase_if(m_whenCallsServed, [&](auto &waiting) {
        if (!isServedUpTo(waiting.first))
            return false;
        due.push_back(std::move(waiting.second));
        return true;
    });
    for (const auto &then : due)
        then();
}

void PelloraAutomationService::Caller::answer(const QVariantList &values) const
{
    if (call)
        bus->send(call->createReply(values));
}

void PelloraAutomationService::Caller::refuse(const QString &errorName,
                                              const QString &message) const
{
    if (call)
        bus->send(call->createErrorReply(errorName, message));
}

void PelloraAutomationService::Caller::refuse(const std::exception_ptr &error) const
{
    refuse(errorName(error), errorMessage(error));
}

template <typename Work> void PelloraAutomationService::serve(Work work)
{
    const auto perform = [work = std::move(work)](const Caller &caller) {
        try {
            if (const Outcome values = work(caller))
                caller.answer(*values);
        } catch (...) {
            caller.refuse(std::current_exception());
        }
    };
    if (!calledFromDBus() || !m_callers) {
        perform(Caller());
        return;
    }
    const qint64 number = ++m_callsBegun;
    m_callsWaitingForCaller.insert(number);
    setDelayedReply(true);
    const Caller caller{message(), connection()};
    m_callers->whenKnown(
        caller.call->service(), [this, caller, perform, number](std::optional<uint> uid) {
            const auto finish = [this, caller, perform, number, uid] {
                if (uid == m_permittedUid)
                    perform(caller);
                else
                    caller.refuse(QDBusError::errorString(QDBusError::AccessDenied),
                                  automationTexts::callerNotAllowed);
                m_callsWaitingForCaller.erase(number);
                runWhenCallsServed();
            };
            if (m_serving)
                finish();
            else
                m_heldWork.push_back(finish);
        });
    runWhenCallsServed();
}

void PelloraAutomationService::refuseChoice(const Caller &caller, const QString &parameter,
                                            const QString &value, const QStringList &accepted)
{
    caller.refuse(
        QDBusError::errorString(QDBusError::InvalidArgs),
        automationTexts::unknownChoice.arg(parameter, value, accepted.join(QStringLiteral(", "))));
}

QString PelloraAutomationService::GetLatestClip()
{
    serve([](const Caller &) { return Outcome(QVariantList{GetLatestClipIntent().perform()}); });
    return {};
}

QList<AutomationEntityRecord> PelloraAutomationService::SearchClipboardHistory(const QString &query)
{
    serve([query](const Caller &) {
        QList<AutomationEntityRecord> records;
        const ViewModel *model = PelloraIntentBridge::shared().viewModel();
        for (const PelloraItemEntity &entity : SearchClipboardHistoryIntent{query}.perform()) {
            AutomationEntityRecord record = recordOf(entity);
            // The caller is this user and asked for these items: each says which item it is
            // by the item's own title.
            for (const ClipboardItem &item : model ? model->clips() : QList<ClipboardItem>()) {
                if (item.id() == entity.id) {
                    record.title = item.title();
                    break;
                }
            }
            records.append(record);
        }
        return Outcome(QVariantList{QVariant::fromValue(records)});
    });
    return {};
}

void PelloraAutomationService::CopyOrPasteClipboardItem(const QString &item, const QString &action)
{
    serve([item, action](const Caller &caller) {
        const std::optional<PelloraIntentTransferAction> transfer =
            transferActionFromRawValue(action);
        if (!transfer) {
            refuseChoice(caller, automationTexts::actionParameter, action,
                         transferActionRawValues());
            return Outcome();
        }
        // A malformed identifier names no item; it is never read as the null identifier.
        const std::optional<QUuid> id = parseItemIdentifier(item);
        if (!id)
            throw PelloraIntentError::itemUnavailable();
        const QList<PelloraItemEntity> entities = PelloraItemEntityQuery().entitiesFor({*id});
        if (entities.isEmpty())
            throw PelloraIntentError::itemUnavailable();

        // The paste answers once the paster is done; the caller waits for that answer.
        CopyOrPasteClipboardItemIntent{entities.first(), *transfer}.perform(
            [caller](std::exception_ptr error) {
                if (error)
                    caller.refuse(error);
                else
                    caller.answer({});
            });
        return Outcome();
    });
}

void PelloraAutomationService::CreatePinnedClipboardItem(const QString &text, const QString &title,
                                                         bool createAsSnippet,
                                                         const QString &folder,
                                                         const QString &keyword)
{
    serve([=](const Caller &) {
        CreatePinnedClipboardItemIntent{text, optionalText(title), createAsSnippet,
                                        optionalText(folder), optionalText(keyword)}
            .perform();
        // The item is on disk once this returns (the history refuses a change the disk
        // refuses, and the caller hears why): a script that goes on after the answer finds it
        // there after any crash.
        return Outcome(QVariantList());
    });
}

void PelloraAutomationService::PausePelloraMonitoring(const QString &duration)
{
    serve([duration](const Caller &caller) {
        const auto choice = pauseDurationFromRawValue(duration);
        if (!choice) {
            refuseChoice(caller, automationTexts::durationParameter, duration,
                         pauseDurationRawValues());
            return Outcome();
        }
        PausePelloraMonitoringIntent{*choice}.perform();
        return Outcome(QVariantList());
    });
}

void PelloraAutomationService::ResumePelloraMonitoring()
{
    serve([](const Caller &) {
        ResumePelloraMonitoringIntent().perform();
        return Outcome(QVariantList());
    });
}

void PelloraAutomationService::ClearRecentPelloraHistory(const QString &range)
{
    serve([range](const Caller &caller) {
        const auto choice = clearRangeFromRawValue(range);
        if (!choice) {
            refuseChoice(caller, automationTexts::rangeParameter, range, clearRangeRawValues());
            return Outcome();
        }
        ClearRecentPelloraHistoryIntent{*choice}.perform();
        return Outcome(QVariantList());
    });
}

} // namespace pellora
