#include "ClockTask.h"

#include <QLocale>
#include <QMetaObject>
#include <QTime>
#include <QTimer>

namespace quorvel {

QString ClockWorker::clockText()
{
    return QStringLiteral("Time Check : ") + QLocale().toString(QTime::currentTime(), QLocale::LongFormat) +
           QLatin1Char(' ');
}

void ClockWorker::start()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(1000);
        connect(m_timer, &QTimer::timeout, this, &ClockWorker::systemdatetime);
    }
    m_timer->start();
    systemdatetime(); // the first tick at once
}

void ClockWorker::stop()
{
    if (m_timer)
        m_timer->stop();
}

void ClockWorker::systemdatetime()
{
    emit newData(clockText());
}

ClockTask::ClockTask(QObject* parent) : QObject(parent), m_worker(new ClockWorker)
{
    m_thread.setObjectName(QStringLiteral("clock"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &ClockWorker::newData, this, &ClockTask::newData, Qt::QueuedConnection);
    m_thread.start();
}

ClockTask::~ClockTask()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

void ClockTask::start()
{
    m_active = true;
    QMetaObject::invokeMethod(m_worker, &ClockWorker::start, Qt::QueuedConnection);
}

void ClockTask::stop()
{
    if (!m_active)
        return;
    m_active = false;
    QMetaObject::invokeMethod(m_worker, &ClockWorker::stop, Qt::BlockingQueuedConnection);
}

} // namespace quorvel
