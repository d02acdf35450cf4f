/*
 * Listens on a kernel-chosen loopback port and forwards each accepted connection to a fixed
 * loopback port, all on one background thread that the constructor starts. Each pass of run polls
 * the listening socket and both ends of every link. It queues what one end sends as a chunk due
 * later for the other end, and writes chunks once they are due. A link closes only after both its
 * queues drain. The destructor raises m_stop and joins the thread; at m_end the thread closes
 * every socket on its own.
 */
#pragma once
// A small TCP proxy on the loopback address that delays every chunk it
// passes on by a fixed time in each direction, so a server on this machine
// answers as over a network with that round trip. Bounded: it takes a few
// connections, and it stops by itself after its lifetime (or when it goes).

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel::bench {

class DelayProxy final
{
public:
    using Clock = std::chrono::steady_clock;

    DelayProxy(int targetPort, std::chrono::milliseconds oneWay, std::chrono::seconds lifetime,
               int maxConnections = 64)
        : m_target(targetPort), m_delay(oneWay), m_end(Clock::now() + lifetime),
          m_maxConnections(maxConnections)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back for port().
        a.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0)
            throw std::runtime_error("proxy: cannot listen");
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~DelayProxy()
    {
        // run checks this flag on every pass, and a poll wait lasts at most about 20 ms, so the
        // join returns soon after.
        m_stop = true;
        m_thread.join();
    }
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return m_port; }

private:
    struct Chunk
    {
        Clock::time_point due;
        std::string bytes;
    };
    struct Side
    {
        int fd = -1;
        std::deque<Chunk> toWrite; // bytes on their way to this side
    };
    // One proxied connection: closing is set on end of stream or an error, and both sockets are
    // closed once nothing is queued for either end.
    struct Link
    {
        Side client;
        Side server;
        bool closing = false;
    };

    static void closeLink(Link& l)
    {
        if (l.client.fd >= 0)
            ::close(l.client.fd);
        if (l.server.fd >= 0)
            ::close(l.server.fd);
        l.client.fd = l.server.fd = -1;
    }

    // A blocking connect; -1 makes run close the client it just accepted.
    int connectTarget() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(m_target));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Turns off Nagle's algorithm so small messages leave at once and the only added latency is
    // m_delay.
    static void noDelay(int fd)
    {
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }

    // Repeats partial sends until every byte is out; MSG_NOSIGNAL turns a closed peer into an
    // error instead of SIGPIPE.
    static bool writeAll(int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    void run()
    {
        std::vector<Link> links;
        links.reserve(size_t(m_maxConnections));
        int accepted = 0;
        char buffer[65536];
        while (!m_stop && Clock::now() < m_end) {
            std::vector<pollfd> fds;
            fds.push_back({m_listen, POLLIN, 0});
            // The wait ends at the earliest due chunk or after 20 ms, whichever comes first.
            auto next = Clock::now() + std::chrono::milliseconds(20);
            for (Link& l : links) {
                for (Side* s : {&l.client, &l.server}) {
                    // Closed links stay in the vector with fd -1, which poll ignores, so every
                    // link keeps two entries, client then server; a closing link reads no more but
                    // still flushes.
                    fds.push_back({s->fd, short(s->fd >= 0 && !l.closing ? POLLIN : 0), 0});
                    if (!s->toWrite.empty())
                        next = std::min(next, s->toWrite.front().due);
                }
            }
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            ::poll(fds.data(), fds.size(), int(std::max<long long>(0, wait)));

            // A link accepted in this pass has no entries in fds yet, so only the first `polled`
            // links are matched against poll results.
            const size_t polled = links.size(); // a link accepted now is polled next time
            if ((fds[0].revents & POLLIN) && accepted < m_maxConnections) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                const int s = c >= 0 ? connectTarget() : -1;
                if (s >= 0) {
                    noDelay(c);
                    noDelay(s);
                    Link l;
                    l.client.fd = c;
                    l.server.fd = s;
                    links.push_back(std::move(l));
                    ++accepted;
                } else if (c >= 0) {
                    ::close(c);
                }
            }
            // fds[0] is the listening socket; link n uses fds[2n+1] for its client and fds[2n+2]
            // for its server.
            size_t i = 1;
            const auto now = Clock::now();
            for (size_t n = 0; n < polled; ++n) {
                Link& l = links[n];
                Side* sides[2] = {&l.client, &l.server};
                for (int k = 0; k < 2; ++k) {
                    const pollfd& p = fds[i++];
                    if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    // End of stream or an error marks the link closing; bytes already queued are
                    // still delivered first.
                    const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        l.closing = true; // once what is on its way has arrived
                        continue;
                    }
                    // Bytes read from one end are queued for the other, due m_delay from now, so a
                    // request and its answer each wait once: with 5 ms one way a round trip gains
                    // about 10 ms.
                    sides[1 - k]->toWrite.push_back({now + m_delay, std::string(buffer, size_t(n))});
                }
                for (Side* s : sides) {
                    while (!s->toWrite.empty() && s->toWrite.front().due <= Clock::now()) {
                        if (s->fd < 0 || !writeAll(s->fd, s->toWrite.front().bytes))
                            l.closing = true;
                        s->toWrite.pop_front();
                    }
                }
                if (l.closing && l.client.toWrite.empty() && l.server.toWrite.empty())
                    closeLink(l);
            }
        }
        for (Link& l : links)
            closeLink(l);
        ::close(m_listen);
    }

    int m_target;
    std::chrono::milliseconds m_delay;
    Clock::time_point m_end;
    int m_maxConnections;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace quorvel::bench
