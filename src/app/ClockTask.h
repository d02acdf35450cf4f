#pragma once

#include <QObject>
#include <QThread>

class QTimer;

namespace quorvel {

// The one-second clock: a timer on its own worker thread that hands the
// clock text to the user-interface thread and touches nothing else.
class ClockWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClockWorker)
public:
    ClockWorker() = default;
    static QString clockText();

public slots:
    void start();
    void stop();

signals:
    void newData(const QString& date);

private:
    void systemdatetime();
    QTimer* m_timer = nullptr;
};

class ClockTask final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClockTask)
public:
    explicit ClockTask(QObject* parent = nullptr);
    ~ClockTask() override;
    void start();
    void stop();
    bool isActive() const { return m_active; }

signals:
    void newData(const QString& date);

private:
    QThread m_thread;
    ClockWorker* m_worker;
    bool m_active = false;
};

} // namespace quorvel
