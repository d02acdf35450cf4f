// The start-up: the connection step (connecting, then the warm-up and the
// update check sent at once, as the program's connection step does), and from
// the start-up window to the sign-in window, on loopback and over
// a simulated 10 ms round trip (a delaying proxy of this program's own), and
// the memory the run holds at the sign-in window with 1 000 and 1 000 000
// rows in dev_prog. Each memory figure comes from a process of its own.
#include "BenchSupport.h"
#include "DbFixture.h"
#include "DelayProxy.h"
#include "Login_form.h"
#include "MessageBoxes.h"
#include "Report20Rules.h"
#include "Session.h"
#include "StartUpWork.h"
#include "Welcome_form.h"
#include "quorvelSystem_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

constexpr int kRuns = 7;
constexpr double kRoundTripTarget = 1.3;
constexpr std::chrono::milliseconds kOneWay{5}; // 10 ms there and back

void fill(const DbFixture& db, int rows)
{
    db.run(QStringLiteral(
               "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
               "VALUES (1, 'CPDO', 1, 0), (2, 'Engineering', 0, 1);"
               "INSERT INTO ops_update (update_ver) VALUES ('1.0.0');"
               "INSERT INTO dev_prog (bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, "
               " appropriation, obligation, disbursement, implement_period, estimate_comp, remark_status, "
               " officeid, dis_status, devs_progid, exclucive_years, encode_dates) "
               "SELECT 2024, 'Infrastructure', 'Program ' || g, 'Barangay ' || (g % 50), 'By contract', "
               " (g % 500)::text, 100000 + g, 50000 + g, 25000 + g, (g % 4 + 1) || ' Quarter', "
               " '2027-06-01', 'Remarks of quarter ' || (g % 4 + 1), 2, 'Partial', g, '2024-01-01', now() "
               "FROM generate_series(1, %1) g;")
               .arg(rows));
    db.run(QStringLiteral("ANALYZE dev_prog"));
}

// Catches the sign-in window once its activation is done, and closes it.
class SignInCatcher final : public QObject
{
public:
    QElapsedTimer clock;
    double shownMs = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<TLogin_forms*>(o)) {
            auto* login = static_cast<TLogin_forms*>(o);
            // Queued: runs after the window's own show handling (its first statement).
            QTimer::singleShot(0, login, [this, login] {
                if (shownMs < 0)
                    shownMs = clock.nsecsElapsed() / 1e6;
                login->close();
            });
        }
        return false;
    }
};

// One start-up from the connected data module to the sign-in window.
double startUp(TMainForm& main, TDataCon& con, const QString& ini)
{
    DataCon = &con;
    session().IniName = ini;
    con.con_stat = QStringLiteral("ok");
    con.currentversion = QStringLiteral("1.0.0");
    con.apps = QStringLiteral("no-updater-here");
    SignInCatcher catcher;
    qApp->installEventFilter(&catcher);
    catcher.clock.start();
    auto* welcome = new TWelcome_forms(&main);
    welcome->setAttribute(Qt::WA_DeleteOnClose);
    welcome->exec();
    qApp->removeEventFilter(&catcher);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (catcher.shownMs < 0)
        qFatal("the sign-in window did not open");
    return catcher.shownMs;
}

// A process of its own: one start-up; its peak memory at the sign-in window.
int childMemory(const QString& db)
{
    Msg::setAutoAnswer(true, QMessageBox::Ok);
    QTemporaryDir dir;
    TMainForm main;
    TDataCon con;
    con.connectTo(serverSettings(db));
    const double ms = startUp(main, con, dir.filePath(QStringLiteral("System_Control.ini")));
    report({{QStringLiteral("ms"), ms}, {QStringLiteral("kb"), double(statusKb("VmHWM"))}});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return args.value(2) == QLatin1String("memory") ? childMemory(args.value(3)) : 2;
    Msg::setAutoAnswer(true, QMessageBox::Ok);

    // Round trip: the same start-up on loopback and through the proxy, in turns.
    double loopMs = 0, farMs = 0, connLoopMs = 0, connFarMs = 0;
    {
        DbFixture db;
        fill(db, 1000);
        DelayProxy proxy(db.settings().port, kOneWay, std::chrono::seconds(240));
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        TMainForm main;
        std::vector<double> loop, far, connLoop, connFar;
        for (int i = 0; i < kRuns + 1; ++i) {
            for (const bool viaProxy : {false, true}) {
                ConnectionSettings s = db.settings();
                if (viaProxy)
                    s.port = proxy.port();
                TDataCon con;
                QElapsedTimer t;
                t.start();
                con.connectTo(s);
                StartUpWork::fetchAhead(con, QStringLiteral("1.0.0"));
                const double connectMs = t.nsecsElapsed() / 1e6;
                const double ms = startUp(main, con, ini);
                if (i == 0)
                    continue; // the first round warms caches on both sides
                (viaProxy ? far : loop).push_back(ms);
                (viaProxy ? connFar : connLoop).push_back(connectMs);
            }
        }
        DataCon = db.data();
        loopMs = median(loop);
        farMs = median(far);
        connLoopMs = median(connLoop);
        connFarMs = median(connFar);
    }

    // Memory at the sign-in window, 1 000 against 1 000 000 rows; at
    // 1 000 000 rows also the report query of an office without rows (the
    // index on office and key) and an office list sorted with the JIT off
    // (as the data module sets it) and on.
    double smallKb = 0, largeKb = 0, reportEmptyMs = 0, sortJitOffMs = 0, sortJitOnMs = 0;
    for (const int rows : {1000, 1000000}) {
        DbFixture db;
        fill(db, rows);
        std::vector<double> kb;
        for (int i = 0; i < 3; ++i)
            kb.push_back(runChild({QStringLiteral("memory"), db.name()}, 300000).value(QStringLiteral("kb")));
        (rows == 1000 ? smallKb : largeKb) = median(kb);
        if (rows != 1000000)
            continue;
        TDataCon& d = *db.data();
        DataCon = &d;
        auto jitOn = db.connectAnother();
        jitOn->exec(QStringLiteral("set jit to on"));
        const QString offices =
            QStringLiteral("Select off_name from offices where implementor_off = 1 order by off_name");
        Report20Rules::setYearParam(QStringLiteral("2024"));
        Report20Rules::setQuarterParam(QStringLiteral("3 Quarter"));
        Report20Rules::setOfficeParam(QStringLiteral("1")); // CPDO: no rows of its own
        std::vector<double> report, off, on;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            Report20Rules::openReportQuery();
            report.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            d.exec(offices);
            off.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            jitOn->exec(offices);
            on.push_back(t.nsecsElapsed() / 1e6);
        }
        reportEmptyMs = median(report);
        sortJitOffMs = median(off);
        sortJitOnMs = median(on);
    }

    std::printf("start-up window to sign-in window (median of %d):\n", kRuns);
    std::printf("  loopback                    %8.1f ms   (connection step before it: %.1f ms)\n", loopMs,
                connLoopMs);
    std::printf("  10 ms round trip (proxy)    %8.1f ms   (connection step before it: %.1f ms)\n", farMs,
                connFarMs);
    std::printf("memory held at the sign-in window (peak, whole process):\n");
    std::printf("  1 000 rows in dev_prog      %8.1f MB\n", smallKb / 1024);
    std::printf("  1 000 000 rows in dev_prog  %8.1f MB\n", largeKb / 1024);
    std::printf("at 1 000 000 rows (median of 5):\n");
    std::printf("  report query, office without rows   %8.2f ms\n", reportEmptyMs);
    std::printf("  sorted office list, JIT off / on    %8.2f ms / %.2f ms  (%.0fx)\n", sortJitOffMs,
                sortJitOnMs, sortJitOnMs / sortJitOffMs);
    std::printf("targets (ratio to the target; at most 1.00 meets it):\n");
    std::printf("  10 ms round trip against loopback  %5.2fx (target %.1fx)   %5.2f\n", farMs / loopMs,
                kRoundTripTarget, farMs / loopMs / kRoundTripTarget);
    std::printf("  (whole start-up, connection step included: %.2fx, %.1f against %.1f ms)\n",
                (farMs + connFarMs) / (loopMs + connLoopMs), farMs + connFarMs, loopMs + connLoopMs);
    std::printf("  memory at 1 000 000 against 1 000  %5.2fx (target 1.0x)   %5.2f\n", largeKb / smallKb,
                largeKb / smallKb);
    return 0;
}
