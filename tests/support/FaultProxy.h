#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvel::test {

// A small TCP proxy between a client and the test server that can lose
// things at chosen moments, the way a network or a server restart does.
// It listens on the loopback only, serves at most `maxConnections`
// connections and stops by itself after `lifetimeMs`. It reads the
// PostgreSQL wire protocol just enough to find message boundaries, so the
// client must not use TLS (sslmode=disable; see disableClientEncryption()).
class FaultProxy final
{
public:
    enum class Fault {
        DropRequest,     // the request is never passed on; both sides are closed
        CutAfterRequest, // the request reaches the server, then both sides are closed at once
        DropReply,       // the request is served, the reply is thrown away, then both sides are closed
    };

    FaultProxy(const QString& serverHost, int serverPort, int lifetimeMs = 120000, int maxConnections = 64);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int port() const { return m_port; }

    // The next request (simple query or parse) whose text contains `pattern`
    // (without regard to case) meets `fault`; once only.
    void arm(Fault fault, const QByteArray& pattern);
    bool fired() const { return m_fired.load(); }
    // Closes every connection now, like a server going down.
    void cutAll() { m_cutAll.store(true); }
    // New connections are closed at once for this long, like a server starting up.
    void refuseFor(int milliseconds);
    int accepted() const { return m_accepted.load(); }

private:
    struct Pair;
    void loop();
    bool pump(Pair& p, bool fromClient);
    bool takeTrigger(const QByteArray& message);

    int m_listen = -1;
    int m_port = 0;
    QByteArray m_serverHost;
    int m_serverPort = 0;
    int m_lifetimeMs;
    int m_maxConnections;

    std::mutex m_mutex;
    bool m_armed = false;
    Fault m_fault = Fault::DropReply;
    QByteArray m_pattern;
    std::atomic<bool> m_fired{false};
    std::atomic<bool> m_cutAll{false};
    std::atomic<long long> m_refuseUntilMs{0};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// libpq must speak plain text to the proxy.
void disableClientEncryption();

} // namespace quorvel::test
