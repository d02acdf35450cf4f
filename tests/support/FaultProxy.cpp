#include "FaultProxy.h"

#include <QDateTime>
#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quorvel::test {

namespace {

long long nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint32 be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

int connectTo(const QByteArray& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const QByteArray h = host == "localhost" ? QByteArray("127.0.0.1") : host;
    if (::getaddrinfo(h.constData(), QByteArray::number(port).constData(), &hints, &res) != 0 || !res)
        return -1;
    const int fd = ::socket(res->ai_family, res->ai_socktype, 0);
    if (fd >= 0 && ::connect(fd, res->ai_addr, res->ai_addrlen) != 0) {
        ::close(fd);
        ::freeaddrinfo(res);
        return -1;
    }
    ::freeaddrinfo(res);
    return fd;
}

} // namespace

struct FaultProxy::Pair
{
    int client = -1;
    int server = -1;
    QByteArray fromClient; // bytes read but not yet a whole message
    QByteArray fromServer;
    bool startup = true;         // the client has not sent its startup message yet
    bool serverOneByte = false;  // the server answers an encryption request with one byte
    bool triggered = false;      // a fault waits for the end of the request (Sync)
    bool swallowReplies = false; // throw server messages away until ReadyForQuery
    Fault fault = Fault::DropReply;
    bool closed = false;

    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
        closed = true;
    }
};

FaultProxy::FaultProxy(const QString& serverHost, int serverPort, int lifetimeMs, int maxConnections)
    : m_serverHost(serverHost.toLatin1()), m_serverPort(serverPort), m_lifetimeMs(lifetimeMs),
      m_maxConnections(maxConnections)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 64) != 0)
        throw std::runtime_error("proxy: cannot listen on the loopback");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { loop(); });
}

FaultProxy::~FaultProxy()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

void FaultProxy::arm(Fault fault, const QByteArray& pattern)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
    m_fault = fault;
    m_pattern = pattern.toLower();
    m_fired.store(false);
}

void FaultProxy::refuseFor(int milliseconds)
{
    m_refuseUntilMs.store(nowMs() + milliseconds);
}

bool FaultProxy::takeTrigger(const QByteArray& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_armed || !message.toLower().contains(m_pattern))
        return false;
    m_armed = false;
    m_fired.store(true);
    return true;
}

// Moves whole messages from one side to the other; false once the pair is done.
bool FaultProxy::pump(Pair& p, bool fromClient)
{
    char chunk[16384];
    const int in = fromClient ? p.client : p.server;
    const ssize_t n = ::recv(in, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    QByteArray& buf = fromClient ? p.fromClient : p.fromServer;
    buf.append(chunk, n);
    QByteArray out;
    for (;;) {
        qsizetype size = 0;
        if (!fromClient && p.serverOneByte) {
            if (buf.isEmpty())
                break;
            size = 1;
            p.serverOneByte = false;
        } else if (fromClient && p.startup) {
            if (buf.size() < 8)
                break;
            size = be32(buf.constData());
            if (buf.size() < size)
                break;
            const quint32 code = be32(buf.constData() + 4);
            if (code == 80877103u || code == 80877104u) // SSL or GSS encryption request
                p.serverOneByte = true;
            else
                p.startup = false;
        } else {
            if (buf.size() < 5)
                break;
            size = 1 + be32(buf.constData() + 1);
            if (buf.size() < size)
                break;
        }
        const QByteArray message = buf.left(size);
        buf.remove(0, size);
        if (fromClient) {
            const char type = p.startup ? '\0' : message.at(0);
            if (!p.triggered && (type == 'Q' || type == 'P') && takeTrigger(message)) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    p.fault = m_fault;
                }
                if (p.fault == Fault::DropRequest)
                    return false; // neither this nor anything after it reaches the server
                p.triggered = true;
            }
            out += message;
            // The request ends with a simple query itself or with the Sync after a parse.
            if (p.triggered && (type == 'Q' || type == 'S')) {
                p.triggered = false;
                if (!sendAll(p.server, out.constData(), out.size()))
                    return false;
                out.clear();
                if (p.fault == Fault::CutAfterRequest)
                    return false;
                p.swallowReplies = true;
            }
        } else if (p.swallowReplies) {
            if (message.at(0) == 'Z')
                return false; // served, and the answer is lost with the connection
        } else {
            out += message;
        }
    }
    if (!out.isEmpty() && !sendAll(fromClient ? p.server : p.client, out.constData(), out.size()))
        return false;
    return true;
}

void FaultProxy::loop()
{
    const long long end = nowMs() + m_lifetimeMs;
    std::vector<std::unique_ptr<Pair>> pairs;
    while (!m_stop.load() && nowMs() < end) {
        if (m_cutAll.exchange(false))
            for (auto& p : pairs)
                p->close();
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const auto& p) { return p->closed; }),
                    pairs.end());

        std::vector<pollfd> fds;
        fds.push_back({m_listen, POLLIN, 0});
        for (auto& p : pairs) {
            fds.push_back({p->client, POLLIN, 0});
            fds.push_back({p->server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client >= 0) {
                const bool refusing =
                    nowMs() < m_refuseUntilMs.load() || m_accepted.load() >= m_maxConnections;
                const int server = refusing ? -1 : connectTo(m_serverHost, m_serverPort);
                if (server < 0) {
                    ::close(client);
                } else {
                    m_accepted.fetch_add(1);
                    const int one = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    auto p = std::make_unique<Pair>();
                    p->client = client;
                    p->server = server;
                    pairs.push_back(std::move(p));
                }
            }
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = *pairs[i];
            const pollfd& c = fds[1 + 2 * i];
            const pollfd& s = fds[2 + 2 * i];
            if (p.closed)
                continue;
            if ((c.revents & (POLLIN | POLLHUP | POLLERR)) && !pump(p, true)) {
                p.close();
                continue;
            }
            if ((s.revents & (POLLIN | POLLHUP | POLLERR)) && !pump(p, false))
                p.close();
        }
    }
    for (auto& p : pairs)
        p->close();
}

void disableClientEncryption()
{
    qputenv("PGSSLMODE", "disable");
    qputenv("PGGSSENCMODE", "disable");
}

} // namespace quorvel::test
