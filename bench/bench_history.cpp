// What the change history costs: the year roll-over of 10 000 chains and a
// single status save, each with the history (and notice) triggers and
// without them, measured in the same run by switching the triggers off and
// on between runs. Also the time from another client's commit until this
// client hears of it, and the list's reload that follows.
#include "BenchSupport.h"
#include "ChainWorkload.h"
#include "ChangeFeed.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "Session.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

constexpr int kRollRuns = 7;
constexpr int kSaves = 400;

const char* const kTables[] = {"dev_prog", "offices", "end_user"};

// The baseline database: the same schema with the history triggers dropped.
void dropHistory(TDataCon& d)
{
    for (const char* t : kTables)
        for (const char* op : {"ins", "upd", "del"})
            d.exec(
                QStringLiteral("DROP TRIGGER %1_history_%2 ON %1").arg(QLatin1String(t), QLatin1String(op)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Two databases of one cluster, filled alike; the baseline's history
    // triggers are dropped. Runs alternate between them, so load on the
    // machine falls on both alike.
    DbFixture bareDb;
    TDataCon& bare = *bareDb.data();
    fillChains(bare);
    dropHistory(bare);
    bare.execScript(QStringLiteral("VACUUM ANALYZE"));
    DbFixture db;
    TDataCon& d = *db.data();
    fillChains(d);
    d.execScript(QStringLiteral("VACUUM ANALYZE"));

    std::vector<double> rollWith, rollWithout;
    for (int i = 0; i < kRollRuns; ++i) {
        rollWith.push_back(rollOnce(d));
        rollWithout.push_back(rollOnce(bare));
    }
    resetOpenRows(d);
    resetOpenRows(bare);

    std::vector<double> saveWith, saveWithout;
    for (int i = 0; i < kSaves; ++i) {
        saveWith.push_back(saveOnce(d, i));
        saveWithout.push_back(saveOnce(bare, i));
    }
    DataCon = &d;

    std::printf("%-34s %10s %10s %7s\n", "", "with ms", "without ms", "ratio");
    const double rw = median(rollWith), ro = median(rollWithout);
    std::printf("%-34s %10.1f %10.1f %7.2f\n", "roll-over, 10 000 chains", rw, ro, rw / ro);
    const double sw = median(saveWith), so = median(saveWithout);
    std::printf("%-34s %10.2f %10.2f %7.2f\n", "status save (one row)", sw, so, sw / so);

    // Another client's commit until this client's open program list shows
    // it: the notice, the gathering, and the list's reload of all 40 000
    // rows ("View All") with the selection and scroll position put back.
    d.exec(QStringLiteral("UPDATE offices SET implementor_off = 0 WHERE officeid = 1"));
    session().officeid = QStringLiteral("1");
    TTransaction_frames frame;
    frame.resize(1200, 700);
    frame.show();
    QCoreApplication::processEvents();
    auto writer = db.connectAnother();
    ChangeFeed* feed = ChangeFeed::of(d);
    std::vector<double> heard, shown, reload;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        double heardAt = 0, reportedAt = 0;
        QEventLoop loop;
        const auto c1 = QObject::connect(&d, &TDataCon::notified, [&] {
            if (heardAt == 0)
                heardAt = t.nsecsElapsed() / 1e6;
        });
        // The frame's own handler runs first (connected earlier); then the list is current.
        const auto c2 = QObject::connect(feed, &ChangeFeed::changed, &loop, [&] {
            reportedAt = t.nsecsElapsed() / 1e6;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, [&] { qFatal("no notice within 5 s"); });
        const QString text = QStringLiteral("Bench %1").arg(i);
        t.start();
        writer->exec(QStringLiteral("UPDATE dev_prog SET remark_status = $1 WHERE dev_progid = 1"), {text});
        loop.exec();
        QCoreApplication::processEvents(); // the grid paints
        const double done = t.nsecsElapsed() / 1e6;
        if (frame.listModel()->fieldText(0, QStringLiteral("remark_status")) != text)
            qFatal("the list did not show the change");
        heard.push_back(heardAt);
        shown.push_back(done);
        QElapsedTimer r;
        r.start();
        d.Transactions->open();
        QCoreApplication::processEvents();
        reload.push_back(r.nsecsElapsed() / 1e6);
        Q_UNUSED(reportedAt);
        QObject::disconnect(c1);
        QObject::disconnect(c2);
    }
    std::printf("%-34s %10.1f\n", "commit -> notice heard", median(heard));
    std::printf("%-34s %10.1f   (notices gathered for %d ms)\n", "commit -> open list shows it",
                median(shown), ChangeFeed::kGatherMs);
    std::printf("%-34s %10.1f   (%d rows)\n", "of which the list's reload", median(reload),
                frame.listModel()->rowCount());
    return 0;
}
