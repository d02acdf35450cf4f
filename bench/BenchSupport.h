#pragma once
// What the benchmarks share: medians, memory read from /proc, running one
// measurement in a child process of its own (so the heap of one run cannot
// hide the next one's), and a bare libpq connection.

#include "DataConn.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace quorvel::bench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
inline long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak resident size (VmHWM) over from the present size.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Prints the figures of a child run on one line the parent reads.
inline void report(const QMap<QString, double>& figures)
{
    QStringList parts;
    for (auto it = figures.begin(); it != figures.end(); ++it)
        parts << it.key() + QLatin1Char('=') + QString::number(it.value(), 'f', 3);
    std::printf("RESULT %s\n", qPrintable(parts.join(QLatin1Char(' '))));
    std::fflush(stdout);
}

// Runs this program again with `args` and returns the figures it printed.
inline QMap<QString, double> runChild(const QStringList& args, int timeoutMs = 120000)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        qFatal("benchmark child %s did not finish in time", qPrintable(args.join(' ')));
    }
    QMap<QString, double> out;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        for (const QByteArray& kv : line.mid(7).split(' ')) {
            const int eq = kv.indexOf('=');
            if (eq > 0)
                out.insert(QString::fromLatin1(kv.left(eq)), kv.mid(eq + 1).toDouble());
        }
    }
    if (child.exitCode() != 0 || out.isEmpty())
        qFatal("benchmark child %s failed", qPrintable(args.join(' ')));
    return out;
}

struct PgConnDeleter
{
    void operator()(PGconn* c) const { PQfinish(c); }
};
using RawConn = std::unique_ptr<PGconn, PgConnDeleter>;

inline RawConn rawConnect(const ConnectionSettings& s)
{
    const QByteArray host = s.server.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                     user = s.user.toUtf8(), pass = s.password.toLatin1();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(),
                            user.constData(), pass.constData(), nullptr};
    RawConn c(PQconnectdbParams(keys, values, 0));
    if (PQstatus(c.get()) != CONNECTION_OK)
        qFatal("raw connection: %s", PQerrorMessage(c.get()));
    return c;
}

} // namespace quorvel::bench
