#include "platform/focus/AtSpiFocusedElementReader.h"

#include "platform/accessibilitybus/BusThreadChannel.h"
#include "platform/accessibilitybus/DeadlineBusConnection.h"
#include "platform/focus/FocusFollower.h"
#include "platform/focus/FocusedElementSearch.h"

#include <QCoreApplication>
#include <QTimer>

#include <dbus/dbus.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pellora {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString collectionInterface = QStringLiteral("org.a11y.atspi.Collection");

// Values of AT-SPI's Collection enumerations.
constexpr dbus_int32_t matchAll = 1;
constexpr dbus_uint32_t canonicalOrder = 1;

// A reply's first argument, when it has the type; the iterator then points at it.
bool firstArgument(DBusMessage *reply, int type, DBusMessageIter &argument)
{
    return reply && dbus_message_iter_init(reply, &argument) &&
           dbus_message_iter_get_arg_type(&argument) == type;
}

// Steps into a variant, when the argument is one.
DBusMessageIter unwrapped(DBusMessageIter argument)
{
    if (dbus_message_iter_get_arg_type(&argument) != DBUS_TYPE_VARIANT)
        return argument;
    DBusMessageIter inner;
    dbus_message_iter_recurse(&argument, &inner);
    return inner;
}

QString stringOf(DBusMessageIter &argument)
{
    const char *text = nullptr;
    dbus_message_iter_get_basic(&argument, &text);
    return QString::fromUtf8(text);
}

// An element given as a bus name and an object path; none when it has another shape.
std::optional<AccessibleRef> referenceOf(DBusMessageIter argument)
{
    if (dbus_message_iter_get_arg_type(&argument) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter field;
    dbus_message_iter_recurse(&argument, &field);
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING)
        return std::nullopt;
    AccessibleRef element;
    element.service = stringOf(field);
    if (!dbus_message_iter_next(&field) ||
        dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_OBJECT_PATH)
        return std::nullopt;
    element.path = stringOf(field);
    return element;
}

std::vector<AccessibleRef> referencesOf(DBusMessage *reply)
{
    std::vector<AccessibleRef> elements;
    DBusMessageIter argument;
    if (!firstArgument(reply, DBUS_TYPE_ARRAY, argument))
        return elements;
    DBusMessageIter item;
    dbus_message_iter_recurse(&argument, &item);
    while (dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_INVALID) {
        if (const std::optional<AccessibleRef> element = referenceOf(item))
            elements.push_back(*element);
        dbus_message_iter_next(&item);
    }
    return elements;
}

template <typename Value>
std::optional<Value> basicOf(DBusMessageIter argument, int type)
{
    argument = unwrapped(argument);
    if (dbus_message_iter_get_arg_type(&argument) != type)
        return std::nullopt;
    Value value{};
    dbus_message_iter_get_basic(&argument, &value);
    return value;
}

// A reply whose first argument is a 32-bit unsigned number (a role, a process id).
std::optional<dbus_uint32_t> firstUnsigned(DBusMessage *reply)
{
    DBusMessageIter argument;
    if (!firstArgument(reply, DBUS_TYPE_UINT32, argument))
        return std::nullopt;
    return basicOf<dbus_uint32_t>(argument, DBUS_TYPE_UINT32);
}

void appendEmptyArray(DBusMessageIter &container, const char *signature)
{
    DBusMessageIter array;
    dbus_message_iter_open_container(&container, DBUS_TYPE_ARRAY, signature, &array);
    dbus_message_iter_close_container(&container, &array);
}

// Collection's match rule for elements that say they are focused, whatever else they are.
void appendFocusedRule(DBusMessage &request)
{
    DBusMessageIter arguments, rule, states;
    dbus_message_iter_init_append(&request, &arguments);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_STRUCT, nullptr, &rule);
    dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &states);
    const dbus_int32_t words[2] = {dbus_int32_t(atspi::focusedState & 0xffffffff),
                                   dbus_int32_t(atspi::focusedState >> 32)};
    for (const dbus_int32_t word : words)
        dbus_message_iter_append_basic(&states, DBUS_TYPE_INT32, &word);
    dbus_message_iter_close_container(&rule, &states);
    // Every other part of the rule is empty and must match all: an unset match type matches
    // nothing.
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    appendEmptyArray(rule, "{ss}");
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    appendEmptyArray(rule, "i");
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    appendEmptyArray(rule, "s");
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll);
    const dbus_bool_t invert = false;
    dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &invert);
    dbus_message_iter_close_container(&arguments, &rule);
    const dbus_int32_t count = focusedElementsAsked;
    const dbus_bool_t traverse = true;
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &canonicalOrder);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &count);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_BOOLEAN, &traverse);
}

void appendStrings(DBusMessage &request, const QString &first, const QString &second)
{
    const QByteArray one = first.toUtf8();
    const QByteArray two = second.toUtf8();
    const char *texts[2] = {one.constData(), two.constData()};
    dbus_message_append_args(&request, DBUS_TYPE_STRING, &texts[0], DBUS_TYPE_STRING, &texts[1],
                             DBUS_TYPE_INVALID);
}

QDeadlineTimer within(int timeoutMilliseconds)
{
    return QDeadlineTimer(std::max(1, timeoutMilliseconds));
}

// The accessibility bus over a connection of the search thread's own.
struct AtSpiBus final : AccessibleTree {
    std::unique_ptr<DeadlineBusConnection> connection;
    // Bus names are never reused while the bus runs, so what is known of one stays true.
    QHash<QString, qint64> processes;
    QHash<QString, bool> searchesItself;
    // The longest any other single call may take.
    int callTimeout = 250;

    DBusMessagePointer call(const AccessibleRef &element, const QString &interface,
                            const QString &method, int timeout,
                            const std::function<void(DBusMessage &)> &arguments = {})
    {
        const DBusMessagePointer request =
            methodCall(element.service, element.path, interface, method);
        if (!request)
            return nullptr;
        if (arguments)
            arguments(*request);
        return connection->call(*request, within(timeout));
    }

    DBusMessagePointer property(const AccessibleRef &element, const QString &interface,
                                const QString &name, int timeout)
    {
        return call(element, propertiesInterface, QStringLiteral("Get"), timeout,
                    [&](DBusMessage &request) { appendStrings(request, interface, name); });
    }

    std::vector<AccessibleRef> children(const AccessibleRef &element, int timeout) override
    {
        return referencesOf(
            call(element, accessibleInterface, QStringLiteral("GetChildren"), timeout).get());
    }

    std::optional<quint64> states(const AccessibleRef &element, int timeout) override
    {
        const DBusMessagePointer reply =
            call(element, accessibleInterface, QStringLiteral("GetState"), timeout);
        DBusMessageIter argument;
        if (!firstArgument(reply.get(), DBUS_TYPE_ARRAY, argument))
            return std::nullopt;
        DBusMessageIter word;
        dbus_message_iter_recurse(&argument, &word);
        quint64 states = 0;
        for (int shift = 0; shift < 64 && dbus_message_iter_get_arg_type(&word) == DBUS_TYPE_UINT32;
             shift += 32) {
            dbus_uint32_t bits = 0;
            dbus_message_iter_get_basic(&word, &bits);
            states |= quint64(bits) << shift;
            dbus_message_iter_next(&word);
        }
        return states;
    }

    std::optional<qint64> processId(const QString &service, int timeout) override
    {
        if (const auto known = processes.constFind(service); known != processes.constEnd())
            return *known;
        const DBusMessagePointer reply = call(
            {QStringLiteral(DBUS_SERVICE_DBUS), QStringLiteral(DBUS_PATH_DBUS)},
            QStringLiteral(DBUS_INTERFACE_DBUS), QStringLiteral("GetConnectionUnixProcessID"),
            timeout, [&](DBusMessage &request) {
                const QByteArray name = service.toUtf8();
                const char *text = name.constData();
                dbus_message_append_args(&request, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
            });
        const std::optional<dbus_uint32_t> process = firstUnsigned(reply.get());
        if (!process)
            return std::nullopt;
        processes.insert(service, *process);
        return *process;
    }

    std::optional<uint> role(const AccessibleRef &element, int timeout) override
    {
        return firstUnsigned(
            call(element, accessibleInterface, QStringLiteral("GetRole"), timeout).get());
    }

    std::optional<AccessibleRef> parent(const AccessibleRef &element, int timeout) override
    {
        const DBusMessagePointer reply =
            property(element, accessibleInterface, QStringLiteral("Parent"), timeout);
        DBusMessageIter argument;
        if (!firstArgument(reply.get(), DBUS_TYPE_VARIANT, argument))
            return std::nullopt;
        return referenceOf(unwrapped(argument));
    }

    std::optional<QString> name(const AccessibleRef &element, int timeout) override
    {
        const DBusMessagePointer reply =
            property(element, accessibleInterface, QStringLiteral("Name"), timeout);
        DBusMessageIter argument;
        if (!firstArgument(reply.get(), DBUS_TYPE_VARIANT, argument))
            return std::nullopt;
        DBusMessageIter value = unwrapped(argument);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING)
            return std::nullopt;
        return stringOf(value);
    }

    // Whether the element's application offers Collection, asked once of each application.
    bool offersCollection(const AccessibleRef &element, int timeout)
    {
        if (const auto known = searchesItself.constFind(element.service);
            known != searchesItself.constEnd())
            return *known;
        const DBusMessagePointer reply =
            call(element, accessibleInterface, QStringLiteral("GetInterfaces"), timeout);
        DBusMessageIter argument;
        if (!firstArgument(reply.get(), DBUS_TYPE_ARRAY, argument))
            return false;
        bool offers = false;
        DBusMessageIter item;
        dbus_message_iter_recurse(&argument, &item);
        while (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRING) {
            offers = offers || stringOf(item) == collectionInterface;
            dbus_message_iter_next(&item);
        }
        searchesItself.insert(element.service, offers);
        return offers;
    }

    std::optional<std::vector<AccessibleRef>> focusedWithin(const AccessibleRef &window,
                                                            int timeout) override
    {
        const QDeadlineTimer deadline = within(timeout);
        if (!offersCollection(window, std::min(timeout, callTimeout)))
            return std::nullopt;
        // An application that offers the search and does not answer it in time shows none:
        // walking its window instead would take longer still.
        return referencesOf(call(window, collectionInterface, QStringLiteral("GetMatches"),
                                 int(std::max<qint64>(1, deadline.remainingTime())),
                                 appendFocusedRule)
                                .get());
    }

    std::optional<QString> textBeforeCaret(const AccessibleRef &element, int length,
                                           int timeout) override
    {
        const QDeadlineTimer deadline = within(timeout);
        const DBusMessagePointer caretReply =
            property(element, textInterface, QStringLiteral("CaretOffset"), timeout);
        DBusMessageIter argument;
        if (!firstArgument(caretReply.get(), DBUS_TYPE_VARIANT, argument))
            return std::nullopt;
        const std::optional<dbus_int32_t> caret = basicOf<dbus_int32_t>(argument, DBUS_TYPE_INT32);
        if (!caret || *caret < 0)
            return std::nullopt;
        const dbus_int32_t start = std::max(0, *caret - length);
        const dbus_int32_t end = *caret;
        const DBusMessagePointer reply =
            call(element, textInterface, QStringLiteral("GetText"),
                 int(std::max<qint64>(1, deadline.remainingTime())), [&](DBusMessage &request) {
                     dbus_message_append_args(&request, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32,
                                              &end, DBUS_TYPE_INVALID);
                 });
        if (!firstArgument(reply.get(), DBUS_TYPE_STRING, argument))
            return std::nullopt;
        return stringOf(argument);
    }

    // The role's name, with secureTextFieldRole for a password field.
    std::optional<QString> roleName(const AccessibleRef &element, int timeout)
    {
        const QDeadlineTimer deadline = within(timeout);
        if (role(element, timeout) == atspi::passwordTextRole)
            return secureTextFieldRole.toString();
        const DBusMessagePointer reply =
            call(element, accessibleInterface, QStringLiteral("GetRoleName"),
                 int(std::max<qint64>(1, deadline.remainingTime())));
        DBusMessageIter argument;
        if (!firstArgument(reply.get(), DBUS_TYPE_STRING, argument))
            return std::nullopt;
        return stringOf(argument);
    }
};

// A search the reader asks of its thread.
struct FocusSearchRequest {
    quint64 search = 0;
    FrontmostWindow window;
    QString typedText;
    QDeadlineTimer deadline;
};

} // namespace

// What the reader and its thread share; it outlives whichever of them goes first.
class AtSpiFocusChannel : public BusThreadChannel {
public:
    std::optional<FocusSearchRequest> request;
    // The reader, to post answers to; null once it has gone.
    AtSpiFocusedElementReader *reader = nullptr;
    std::atomic<quint64> focusMoves{0};

    // Posts a search's answer to the reader, unless it has gone.
    void deliver(quint64 search, std::optional<FocusedElementAttributes> focused)
    {
        const std::lock_guard lock(mutex);
        if (!reader)
            return;
        // Dropped with the reader, should it go before it is delivered.
        QMetaObject::invokeMethod(
            reader,
            [reader = reader, search, focused = std::move(focused)] {
                reader->searchEnded(search, focused);
            },
            Qt::QueuedConnection);
    }
};

namespace {

// How long apart the application is asked again while the field that took the keys does not
// show them yet.
constexpr auto askAgainAfter = std::chrono::milliseconds(15);

// The reader's side on its own thread: the connection and the searches.
class AtSpiFocusWorker {
public:
    AtSpiFocusWorker(std::shared_ptr<AtSpiFocusChannel> channel,
                     std::optional<QString> busAddress, int callTimeout)
        : m_channel(std::move(channel))
        , m_busAddress(std::move(busAddress))
        , m_callTimeout(callTimeout)
        , m_focus(callTimeout)
    {
    }

    void run()
    {
        for (;;) {
            FocusSearchRequest request;
            {
                std::unique_lock lock(m_channel->mutex);
                m_channel->wake.wait(lock,
                                     [&] { return m_channel->stopping || m_channel->request; });
                if (m_channel->stopping)
                    break;
                request = *std::exchange(m_channel->request, std::nullopt);
            }
            m_channel->deliver(request.search, find(request));
        }
        disconnect();
    }

private:
    int timeout(const QDeadlineTimer &deadline) const
    {
        return int(std::clamp<qint64>(deadline.remainingTime(), 1, m_callTimeout));
    }

    // The focused element of the application whose process is frontmost, and, for typed keys,
    // once its text shows them; none when there is none by the deadline or the bus cannot be
    // reached.
    std::optional<FocusedElementAttributes> find(const FocusSearchRequest &request)
    {
        const QDeadlineTimer &deadline = request.deadline;
        while (!deadline.hasExpired() && connect(deadline)) {
            const std::optional<AccessibleRef> focused = findFrontmostFocusedElement(
                *m_bus, request.window,
                FocusedElementSearchLimits{.milliseconds = int(deadline.remainingTime()),
                                           .callTimeoutMilliseconds = m_callTimeout});
            if (focused) {
                const std::optional<QString> role = m_bus->roleName(*focused, timeout(deadline));
                if (request.typedText.isEmpty() || role == secureTextFieldRole ||
                    showsTypedText(*m_bus, *focused, request.typedText, timeout(deadline))) {
                    if (deadline.hasExpired())
                        return std::nullopt;
                    m_focus.foundFocused(*m_bus, *focused, timeout(deadline));
                    m_channel->focusMoves.store(m_focus.moves());
                    return FocusedElementAttributes{role, std::nullopt};
                }
            } else if (request.typedText.isEmpty()) {
                return std::nullopt;
            }
            // The application has not shown yet where the keys went: a focus on its way from
            // one field to another. Asked again, until the deadline.
            std::unique_lock lock(m_channel->mutex);
            if (m_channel->wake.wait_for(lock, askAgainAfter,
                                         [&] { return m_channel->stopping; }))
                return std::nullopt;
        }
        return std::nullopt;
    }

    bool connect(const QDeadlineTimer &deadline)
    {
        if (m_bus && m_bus->connection->isConnected())
            return true;
        disconnect();
        const std::optional<QByteArray> address = busAddress(deadline);
        if (!address)
            return false;
        auto bus = std::make_unique<AtSpiBus>();
        bus->callTimeout = m_callTimeout;
        bus->connection = DeadlineBusConnection::open(*address, deadline);
        if (!bus->connection)
            return false;
        const std::lock_guard lock(m_channel->mutex);
        if (m_channel->stopping)
            return false;
        m_channel->busSocket = bus->connection->socket();
        m_bus = std::move(bus);
        // No event is asked for: every toolkit application on the desktop, this one included,
        // starts sending its events and passing each key it receives through the registry
        // before handling it once anyone listens.
        return true;
    }

    void disconnect()
    {
        {
            const std::lock_guard lock(m_channel->mutex);
            m_channel->busSocket = -1;
        }
        m_bus.reset();
    }

    std::optional<QByteArray> busAddress(const QDeadlineTimer &deadline) const
    {
        if (m_busAddress)
            return m_busAddress->toUtf8();
        const std::unique_ptr<DeadlineBusConnection> session =
            DeadlineBusConnection::open(sessionBusAddress(), deadline);
        if (!session)
            return std::nullopt;
        return accessibilityBusAddress(*session, deadline);
    }

    std::shared_ptr<AtSpiFocusChannel> m_channel;
    std::optional<QString> m_busAddress;
    int m_callTimeout;
    std::unique_ptr<AtSpiBus> m_bus;
    // Outlives a reconnection, so that the count of moves never goes back.
    FocusFollower m_focus;
};

// What the search thread keeps back for the answer to make its way to the reader in time.
constexpr int deliveryMarginMilliseconds = 100;

} // namespace

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     Limits limits)
    : AtSpiFocusedElementReader(activeWindow, std::optional<QString>(), limits)
{
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     QString accessibilityBusAddress,
                                                     Limits limits)
    : AtSpiFocusedElementReader(activeWindow,
                                std::optional<QString>(std::move(accessibilityBusAddress)),
                                limits)
{
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     std::optional<QString> busAddress,
                                                     Limits limits)
    : m_activeWindow(activeWindow)
    , m_limits(limits)
    , m_ownProcess(QCoreApplication::applicationPid())
    , m_channel(std::make_shared<AtSpiFocusChannel>())
{
    m_channel->reader = this;
    runOnItsOwnThread(std::make_shared<AtSpiFocusWorker>(m_channel, std::move(busAddress),
                                                         limits.callTimeoutMilliseconds));
}

AtSpiFocusedElementReader::~AtSpiFocusedElementReader()
{
    m_channel->stop([&] { m_channel->reader = nullptr; });
}

quint64 AtSpiFocusedElementReader::focusMoves() const
{
    return m_channel->focusMoves.load();
}

void AtSpiFocusedElementReader::readFocusedElement(FocusedElementAnswer answer)
{
    ask({}, std::move(answer));
}

void AtSpiFocusedElementReader::readFieldThatTook(const QString &typedText,
                                                  FocusedElementAnswer answer)
{
    ask(typedText, std::move(answer));
}

void AtSpiFocusedElementReader::ask(const QString &typedText, FocusedElementAnswer answer)
{
    // No window in front, or one of ours: nothing to ask the bus.
    const std::optional<qint64> frontmost = m_activeWindow.activeWindowProcessId();
    if (!frontmost || *frontmost == m_ownProcess) {
        answer(std::nullopt);
        return;
    }
    const quint64 question = ++m_lastQuestion;
    m_questions.insert(question, Question{std::move(answer), typedText,
                                          QDeadlineTimer(m_limits.answerLimitMilliseconds)});
    // Whatever the bus does, the question has its answer by its limit.
    QTimer::singleShot(m_limits.answerLimitMilliseconds, this,
                       [this, question] { settle(question, std::nullopt); });
    m_waitingForSearch.push_back(question);
    if (!m_searching)
        startSearch();
}

void AtSpiFocusedElementReader::startSearch()
{
    // Questions answered meanwhile (by their limit) need no search.
    std::erase_if(m_waitingForSearch,
                  [&](quint64 question) { return !m_questions.contains(question); });
    if (m_waitingForSearch.empty())
        return;
    // The next search answers the questions that ask what the first one waiting asks; the
    // others wait for the one after.
    const QString typedText = m_questions.value(m_waitingForSearch.front()).typedText;
    m_askedOfSearch.clear();
    std::vector<quint64> later;
    for (const quint64 question : m_waitingForSearch)
        (m_questions.value(question).typedText == typedText ? m_askedOfSearch : later)
            .push_back(question);
    m_waitingForSearch = std::move(later);
    // Read now: the window in front when the search begins is the one the questions are about.
    const std::optional<FrontmostWindow> frontmost = m_activeWindow.frontmostWindow();
    if (!frontmost || frontmost->process == m_ownProcess) {
        for (const quint64 question : std::exchange(m_askedOfSearch, {}))
            settle(question, std::nullopt);
        return startSearch();
    }
    QDeadlineTimer deadline = QDeadlineTimer::Forever;
    for (const quint64 question : m_askedOfSearch)
        deadline = std::min(deadline, m_questions.value(question).deadline);
    m_searching = true;
    const quint64 search = ++m_lastSearch;
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->request = FocusSearchRequest{
            search, *frontmost, typedText,
            QDeadlineTimer(std::max<qint64>(0, deadline.remainingTime() -
                                                   deliveryMarginMilliseconds))};
    }
    m_channel->wake.notify_all();
}

void AtSpiFocusedElementReader::searchEnded(quint64 search,
                                            std::optional<FocusedElementAttributes> focused)
{
    if (search != m_lastSearch)
        return;
    m_searching = false;
    for (const quint64 question : std::exchange(m_askedOfSearch, {}))
        settle(question, focused);
    startSearch();
}

void AtSpiFocusedElementReader::settle(quint64 question,
                                       const std::optional<FocusedElementAttributes> &focused)
{
    const auto waiting = m_questions.find(question);
    if (waiting == m_questions.end())
        return;
    const FocusedElementAnswer answer = std::move(waiting->answer);
    m_questions.erase(waiting);
    answer(focused);
}

} // namespace pellora
