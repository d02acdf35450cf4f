#pragma once

#include <QElapsedTimer>
#include <QString>

namespace quorvel {

// The command line's progress: once the work has run for more than a
// second, its percentage on stderr, written over itself; while it is
// alive, Ctrl+C asks the work to stop (operator() answers false) instead of
// ending the program, so the work can leave no partial file.
class ConsoleProgress final
{
public:
    explicit ConsoleProgress(const QString& what);
    ~ConsoleProgress();
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    bool operator()(qint64 done, qint64 total);
    bool interrupted() const;

private:
    QString m_what;
    QElapsedTimer m_clock;
    int m_shown = -1;
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace quorvel
