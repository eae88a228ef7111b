#include "platform/accessibilitybus/AccessibilityBusRelay.h"

#include "platform/accessibilitybus/RelayedBusConversation.h"
#include "platform/foundation/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

Q_LOGGING_CATEGORY(pelloraAccessibilityRelayLog, "qen.pellora.Accessibility")

namespace pellora {

namespace {

using Clock = RelayedBusConversation::Clock;

// What is held of one direction before reading more from its sender.
constexpr std::size_t bufferLimit = 256 * 1024;
constexpr std::size_t readSize = 64 * 1024;

struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

// A Unix socket's address: a path, or an abstract name (which starts with a nul).
std::optional<SocketAddress> socketAddress(const QByteArray &name, bool abstract)
{
    SocketAddress socket;
    socket.address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // A path needs room for its closing nul.
    if (name.isEmpty() || offset + std::size_t(name.size()) >= sizeof socket.address.sun_path)
        return std::nullopt;
    std::memcpy(socket.address.sun_path + offset, name.constData(), std::size_t(name.size()));
    socket.length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(name.size()) +
                              (abstract ? 0 : 1));
    return socket;
}

// The socket the bus listens on, as the first of the address's ways to it names it; none for
// a way other than a Unix socket's.
std::optional<SocketAddress> busSocketAddress(const QByteArray &address)
{
    DBusAddressEntry **entries = nullptr;
    int count = 0;
    if (!dbus_parse_address(address.constData(), &entries, &count, nullptr))
        return std::nullopt;
    std::optional<SocketAddress> socket;
    if (count > 0 && std::strcmp(dbus_address_entry_get_method(entries[0]), "unix") == 0) {
        const char *path = dbus_address_entry_get_value(entries[0], "path");
        const char *abstract = dbus_address_entry_get_value(entries[0], "abstract");
        if (path)
            socket = socketAddress(QByteArray(path), false);
        else if (abstract)
            socket = socketAddress(QByteArray(abstract), true);
    }
    dbus_address_entries_free(entries);
    return socket;
}

// A folder only this user may enter, holding the relay's listening socket.
class PrivateSocketFolder {
public:
    static std::optional<PrivateSocketFolder> make()
    {
        QByteArray base = qgetenv("XDG_RUNTIME_DIR");
        if (base.isEmpty())
            base = QFile::encodeName(QDir::tempPath());
        QByteArray folder = base + "/pellora-accessibility-XXXXXX";
        // mkdtemp makes it 0700 whatever the umask.
        if (!::mkdtemp(folder.data()))
            return std::nullopt;
        return PrivateSocketFolder(folder);
    }
    PrivateSocketFolder(PrivateSocketFolder &&other) noexcept
        : m_folder(std::exchange(other.m_folder, {}))
    {
    }
    PrivateSocketFolder &operator=(PrivateSocketFolder &&) = delete;
    ~PrivateSocketFolder() { remove(); }

    QByteArray socketPath() const { return m_folder + "/bus"; }
    void remove()
    {
        if (m_folder.isEmpty())
            return;
        ::unlink(socketPath().constData());
        ::rmdir(m_folder.constData());
        m_folder.clear();
    }

private:
    explicit PrivateSocketFolder(QByteArray folder)
        : m_folder(std::move(folder))
    {
    }

    QByteArray m_folder;
};

FileDescriptor unixSocket()
{
    return FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

bool isThisUser(int socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::geteuid();
}

// Reads what there is into `buffer`: false once the other side has gone.
bool readInto(int socket, std::string &buffer)
{
    std::array<char, readSize> bytes;
    buffer.clear();
    const ssize_t read = ::recv(socket, bytes.data(), bytes.size(), 0);
    if (read < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    buffer.assign(bytes.data(), std::size_t(read));
    return read > 0;
}

// Writes what the socket takes now of the buffer's start: -1 once the other side has gone.
ssize_t writeFrom(int socket, std::string &buffer)
{
    const ssize_t written = ::send(socket, buffer.data(), buffer.size(), MSG_NOSIGNAL);
    if (written < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    buffer.erase(0, std::size_t(written));
    return written;
}

} // namespace

// What the relay's thread works with; the relay's owner touches only the wake-up.
struct AccessibilityBusRelayState {
    AccessibilityBusRelayState(SocketAddress bus, std::chrono::milliseconds answerTime,
                               PrivateSocketFolder folder, FileDescriptor listener,
                               FileDescriptor wake)
        : bus(bus)
        , answerTime(answerTime)
        , folder(std::move(folder))
        , listener(std::move(listener))
        , wake(std::move(wake))
    {
    }

    SocketAddress bus;
    std::chrono::milliseconds answerTime;
    PrivateSocketFolder folder;
    FileDescriptor listener;
    FileDescriptor wake;

    FileDescriptor client;
    FileDescriptor busSocket;
    RelayedBusConversation conversation;
    std::string toBus;
    std::string toClient;
    // Since when what waits for the bus has not moved.
    Clock::time_point busLastTook;

    void run();
    void accept();
    // Moves what there is to move; false once the conversation has ended.
    bool relay(const pollfd &clientPoll, const pollfd &busPoll);
    std::optional<Clock::time_point> deadline() const;
    // Leaves the bus, for the reason given: its place is taken, or, in the handshake, the
    // client's connection ends.
    void leaveBus(const char *why);
    void end()
    {
        client.close();
        busSocket.close();
    }
};

void AccessibilityBusRelayState::run()
{
    for (;;) {
        std::array<pollfd, 4> polls{};
        polls[0] = {wake.get(), POLLIN, 0};
        polls[1] = {listener.get(), POLLIN, 0};
        polls[2] = {
            client.get(),
            short((toBus.size() < bufferLimit ? POLLIN : 0) | (toClient.empty() ? 0 : POLLOUT)), 0};
        polls[3] = {
            busSocket.get(),
            short((toClient.size() < bufferLimit ? POLLIN : 0) | (toBus.empty() ? 0 : POLLOUT)), 0};
        int timeout = -1;
        if (const std::optional<Clock::time_point> until = deadline()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            timeout = int(std::max<long long>(left, 0));
        }
        if (::poll(polls.data(), polls.size(), timeout) < 0 && errno != EINTR)
            return;
        if (polls[0].revents)
            return;
        if (polls[1].revents)
            accept();
        if (client.isOpen() && !relay(polls[2], polls[3]))
            end();
        if (const std::optional<Clock::time_point> until = deadline();
            until && Clock::now() >= *until)
            leaveBus("did not answer in time");
        // The toolkit's bridge watches names on its connection until it has registered, and
        // its connection must not end before (Qt then hands libdbus a call that was never
        // sent, and libdbus ends the process); after, it ends as the bus's would.
        if (conversation.isBusReplaced() && conversation.hasRegistered() && toClient.empty())
            end();
        // One conversation only: once it is over, so is the relay.
        if (!listener.isOpen() && !client.isOpen())
            return;
    }
}

void AccessibilityBusRelayState::accept()
{
    FileDescriptor accepted(
        ::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!accepted.isOpen() || !isThisUser(accepted.get()))
        return;
    listener.close();
    folder.remove();
    FileDescriptor toTheBus = unixSocket();
    // Non-blocking, a bus whose queue of new connections is full refuses at once.
    if (!toTheBus.isOpen() ||
        ::connect(toTheBus.get(), reinterpret_cast<const sockaddr *>(&bus.address), bus.length) !=
            0)
        return;
    client = std::move(accepted);
    busSocket = std::move(toTheBus);
}

bool AccessibilityBusRelayState::relay(const pollfd &clientPoll, const pollfd &busPoll)
{
    const Clock::time_point now = Clock::now();
    std::string bytes;
    if (clientPoll.revents & (POLLIN | POLLHUP | POLLERR)) {
        if (!readInto(client.get(), bytes))
            return false;
        const bool wasWaiting = !toBus.empty();
        // What the client sends ends its own connection, as the bus would end it.
        if (!conversation.fromClient(bytes, now, toBus, toClient))
            return false;
        if (!wasWaiting)
            busLastTook = now;
    }
    if (busPoll.revents & (POLLIN | POLLHUP | POLLERR)) {
        const bool busStays = readInto(busSocket.get(), bytes);
        if (!busStays || !conversation.fromBus(bytes, toClient)) {
            leaveBus(busStays ? "sent what is not D-Bus" : "went away");
            return client.isOpen();
        }
    }
    if (busSocket.isOpen() && !toBus.empty()) {
        const ssize_t written = writeFrom(busSocket.get(), toBus);
        if (written < 0)
            return false;
        if (written > 0)
            busLastTook = now;
    }
    return toClient.empty() || writeFrom(client.get(), toClient) >= 0;
}

std::optional<Clock::time_point> AccessibilityBusRelayState::deadline() const
{
    if (!busSocket.isOpen())
        return std::nullopt;
    std::optional<Clock::time_point> since = conversation.owedSince();
    if (!toBus.empty())
        since = since ? std::min(*since, busLastTook) : busLastTook;
    if (!since)
        return std::nullopt;
    return *since + answerTime;
}

void AccessibilityBusRelayState::leaveBus(const char *why)
{
    busSocket.close();
    toBus.clear();
    if (!conversation.replaceBus(toClient))
        client.close();
    qCWarning(pelloraAccessibilityRelayLog,
              "The accessibility bus %s: Pellora's windows stay hidden from screen readers until "
              "Pellora starts again",
              why);
}

std::unique_ptr<AccessibilityBusRelay>
AccessibilityBusRelay::start(const QByteArray &busAddress, std::chrono::milliseconds answerTime)
{
    std::optional<SocketAddress> bus = busSocketAddress(busAddress);
    if (!bus)
        return nullptr;
    std::optional<PrivateSocketFolder> folder = PrivateSocketFolder::make();
    if (!folder)
        return nullptr;
    const QByteArray path = folder->socketPath();
    const std::optional<SocketAddress> own = socketAddress(path, false);
    FileDescriptor listener = unixSocket();
    FileDescriptor wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!own || !listener.isOpen() || !wake.isOpen() ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr *>(&own->address), own->length) !=
            0 ||
        ::listen(listener.get(), 1) != 0)
        return nullptr;
    auto state = std::make_unique<AccessibilityBusRelayState>(*bus, answerTime, std::move(*folder),
                                                              std::move(listener), std::move(wake));
    char *escaped = dbus_address_escape_value(path.constData());
    const QByteArray address = QByteArray("unix:path=") + escaped;
    dbus_free(escaped);
    return std::unique_ptr<AccessibilityBusRelay>(
        new AccessibilityBusRelay(std::move(state), address));
}

AccessibilityBusRelay::AccessibilityBusRelay(std::unique_ptr<AccessibilityBusRelayState> state,
                                             QByteArray address)
    : m_state(std::move(state))
    , m_address(std::move(address))
    , m_thread([state = m_state.get()] { state->run(); })
{
}

AccessibilityBusRelay::~AccessibilityBusRelay()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t woken = ::write(m_state->wake.get(), &one, sizeof one);
    m_thread.join();
}

} // namespace pellora
