#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quorvel {

class TDataCon;

// Tells open lists that another client changed a table. The database
// triggers send a notice per changing statement; the feed gathers what
// arrives within a short while and reports it once, so a roll-over of
// thousands of rows, or a burst of saves, costs one refresh.
class ChangeFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeFeed)
public:
    static const QString kChannel;        // the triggers' notice channel
    static constexpr int kGatherMs = 300; // notices within this time make one report

    // The feed of a data module, created and listening on first use.
    static ChangeFeed* of(TDataCon& con);

signals:
    // Tables ("dev_prog", "offices") that others changed, each named once.
    void changed(const QStringList& tables);

private:
    explicit ChangeFeed(TDataCon& con);
    void onNotice(const QString& channel, const QString& payload);
    void onReconnected();
    void report();

    QSet<QString> m_tables;
    QTimer m_timer;
};

} // namespace quorvel
