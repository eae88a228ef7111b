#include "automation/PelloraAutomationService.h"

#include "automation/PelloraIntentBridge.h"
#include "automation/PelloraIntents.h"
#include "automation/bus/AutomationTexts.h"
#include "automation/bus/ServingConnection.h"
#include "storage/ClipboardHistoryStore.h"
#include "viewmodel/PelloraIntentError.h"
#include "viewmodel/ViewModel.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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
    if (m_connection)
        m_connection->unregisterObject(objectPath);
}

void PelloraAutomationService::registerTypes()
{
    registerAutomationBusTypes();
}

bool PelloraAutomationService::registerOn(QDBusConnection connection)
{
    readWithoutPausing(connection);
    if (!connection.isConnected() ||
        !connection.registerObject(objectPath, interfaceName, this,
                                   QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    m_connection = connection;
    return true;
}

bool PelloraAutomationService::admitsCaller()
{
    if (!calledFromDBus())
        return true;
    QDBusConnectionInterface *bus = connection().interface();
    const auto uid = bus ? bus->serviceUid(message().service()) : QDBusReply<uint>();
    if (uid.isValid() && uid.value() == m_permittedUid)
        return true;
    sendErrorReply(QDBusError::AccessDenied, automationTexts::callerNotAllowed);
    return false;
}

void PelloraAutomationService::replyWithError(const std::exception_ptr &error)
{
    if (calledFromDBus())
        sendErrorReply(errorName(error), errorMessage(error));
}

template <typename Work> auto PelloraAutomationService::serve(Work work) -> decltype(work())
{
    using Result = decltype(work());
    if (!admitsCaller())
        return Result();
    try {
        return work();
    } catch (...) {
        replyWithError(std::current_exception());
    }
    return Result();
}

bool PelloraAutomationService::refusesLongArgument(const QString &parameter, const QString &value,
                                                   qsizetype maximumLength)
{
    if (value.size() <= maximumLength)
        return false;
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs,
                       automationTexts::argumentTooLong.arg(parameter).arg(maximumLength));
    }
    return true;
}

void PelloraAutomationService::refuseChoice(const QString &parameter, const QString &value,
                                            const QStringList &accepted)
{
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs,
                       automationTexts::unknownChoice.arg(parameter, value,
                                                          accepted.join(QStringLiteral(", "))));
    }
}

QString PelloraAutomationService::GetLatestClip()
{
    return serve([] { return GetLatestClipIntent().perform(); });
}

QList<AutomationEntityRecord> PelloraAutomationService::SearchClipboardHistory(const QString &query)
{
    if (refusesLongArgument(automationTexts::queryParameter, query, maximumQueryLength))
        return {};
    return serve([&] {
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
        return records;
    });
}

void PelloraAutomationService::CopyOrPasteClipboardItem(const QString &item, const QString &action)
{
    if (refusesLongArgument(automationTexts::itemParameter, item, maximumChoiceLength) ||
        refusesLongArgument(automationTexts::actionParameter, action, maximumChoiceLength))
        return;
    serve([&] {
        const std::optional<PelloraIntentTransferAction> transfer =
            transferActionFromRawValue(action);
        if (!transfer) {
            refuseChoice(automationTexts::actionParameter, action, transferActionRawValues());
            return;
        }
        // A malformed identifier names no item; it is never read as the null identifier.
        const std::optional<QUuid> id = parseItemIdentifier(item);
        if (!id)
            throw PelloraIntentError::itemUnavailable();
        const QList<PelloraItemEntity> entities = PelloraItemEntityQuery().entitiesFor({*id});
        if (entities.isEmpty())
            throw PelloraIntentError::itemUnavailable();

        // The paste answers once the paster is done; the caller waits for that answer.
        std::optional<QDBusMessage> call;
        std::optional<QDBusConnection> bus;
        if (calledFromDBus()) {
            setDelayedReply(true);
            call = message();
            bus = connection();
        }
        CopyOrPasteClipboardItemIntent{entities.first(), *transfer}.perform(
            [call, bus](std::exception_ptr error) {
                if (!call)
                    return;
                bus->send(error ? call->createErrorReply(errorName(error), errorMessage(error))
                                : call->createReply());
            });
    });
}

void PelloraAutomationService::CreatePinnedClipboardItem(const QString &text, const QString &title,
                                                         bool createAsSnippet,
                                                         const QString &folder,
                                                         const QString &keyword)
{
    // The text has its own cap, judged from its size alone by the action.
    if (refusesLongArgument(automationTexts::titleParameter, title, maximumNameLength) ||
        refusesLongArgument(automationTexts::folderParameter, folder, maximumNameLength) ||
        refusesLongArgument(automationTexts::keywordParameter, keyword, maximumNameLength))
        return;
    serve([&] {
        CreatePinnedClipboardItemIntent{text, optionalText(title), createAsSnippet,
                                        optionalText(folder), optionalText(keyword)}
            .perform();
        // The caller hears back once the new item is on disk, or why it is not: a script
        // that goes on after the answer must find the item there after any crash.
        const ViewModel *viewModel = PelloraIntentBridge::shared().viewModel();
        ClipboardHistoryStore *store = viewModel ? viewModel->historyStore() : nullptr;
        if (!calledFromDBus() || !store)
            return;
        setDelayedReply(true);
        const QDBusMessage call = message();
        const QDBusConnection bus = connection();
        store->whenSaved([call, bus](std::optional<QString> problem) {
            // Told on the saving thread: answered from the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [call, bus, problem] {
                    bus.send(problem ? call.createErrorReply(
                                           interfaceName + QStringLiteral(".Error.StorageFailed"),
                                           *problem)
                                     : call.createReply());
                },
                Qt::QueuedConnection);
        });
    });
}

void PelloraAutomationService::PausePelloraMonitoring(const QString &duration)
{
    if (refusesLongArgument(automationTexts::durationParameter, duration, maximumChoiceLength))
        return;
    serve([&] {
        if (const auto choice = pauseDurationFromRawValue(duration))
            PausePelloraMonitoringIntent{*choice}.perform();
        else
            refuseChoice(automationTexts::durationParameter, duration, pauseDurationRawValues());
    });
}

void PelloraAutomationService::ResumePelloraMonitoring()
{
    serve([] { ResumePelloraMonitoringIntent().perform(); });
}

void PelloraAutomationService::ClearRecentPelloraHistory(const QString &range)
{
    if (refusesLongArgument(automationTexts::rangeParameter, range, maximumChoiceLength))
        return;
    serve([&] {
        if (const auto choice = clearRangeFromRawValue(range))
            ClearRecentPelloraHistoryIntent{*choice}.perform();
        else
            refuseChoice(automationTexts::rangeParameter, range, clearRangeRawValues());
    });
}

} // namespace pellora
