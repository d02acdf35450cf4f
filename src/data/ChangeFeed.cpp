#include "ChangeFeed.h"

#include "DataConn.h"

namespace quorvel {

const QString ChangeFeed::kChannel = QStringLiteral("quorvel_changes");

ChangeFeed* ChangeFeed::of(TDataCon& con)
{
    if (auto* existing = con.findChild<ChangeFeed*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* feed = new ChangeFeed(con); // owned by the data module
    con.listen(kChannel);
    return feed;
}

ChangeFeed::ChangeFeed(TDataCon& con) : QObject(&con)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kGatherMs);
    connect(&m_timer, &QTimer::timeout, this, &ChangeFeed::report);
    connect(&con, &TDataCon::notified, this, &ChangeFeed::onNotice);
    connect(&con, &TDataCon::reconnected, this, &ChangeFeed::onReconnected);
}

void ChangeFeed::onNotice(const QString& channel, const QString& payload)
{
    if (channel != kChannel)
        return;
    m_tables.insert(payload);
    if (!m_timer.isActive())
        m_timer.start();
}

void ChangeFeed::onReconnected()
{
    // Whatever others did while the connection was down went unheard.
    m_tables.insert(QStringLiteral("dev_prog"));
    m_tables.insert(QStringLiteral("offices"));
    if (!m_timer.isActive())
        m_timer.start();
}

void ChangeFeed::report()
{
    QStringList tables(m_tables.begin(), m_tables.end());
    m_tables.clear();
    tables.sort();
    if (!tables.isEmpty())
        emit changed(tables);
}

} // namespace quorvel
