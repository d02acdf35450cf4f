// Exactly once under faults and races: the program's own rules, through a
// proxy that loses the server's answer to COMMIT, and from ten client
// processes that start the same work at the same moment. At the end a table
// shows each scenario, how often it ran and how often the result was wrong.
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "FaultProxy.h"
#include "OfficeRules.h"
#include "ProgramEntry.h"
#include "ProgramRows.h"
#include "SignupRules.h"
#include "StatusSave.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::test;

Q_DECLARE_METATYPE(quorvel::test::FaultProxy::Fault)

namespace {

struct TableRow
{
    QString scenario;
    int runs = 0;
    int violations = 0;
};
QList<TableRow>& table()
{
    static QList<TableRow> t;
    return t;
}
void record(const QString& scenario, bool violated)
{
    for (TableRow& r : table()) {
        if (r.scenario == scenario) {
            ++r.runs;
            r.violations += violated ? 1 : 0;
            return;
        }
    }
    table().append({scenario, 1, violated ? 1 : 0});
}

QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

StatusInput statusInput(const QString& quarter)
{
    StatusInput in;
    in.num_benef = QStringLiteral("10");
    in.year = thisYear();
    in.quarter = quarter;
    in.month = 3;
    in.status = QStringLiteral("On-going");
    in.mechanism = QStringLiteral("By Contract");
    in.remarks = QStringLiteral("fine");
    return in;
}

ProgramEntryInput programInput(qint64 office)
{
    ProgramEntryInput in;
    in.bud_year = QStringLiteral("2024");
    in.type_dev = QStringLiteral("Infrastructure");
    in.title_dev = QStringLiteral("Farm road");
    in.specific_loc = QStringLiteral("Barangay 1");
    in.num_benef = QStringLiteral("5");
    in.officeChosen = true;
    in.off_id = office;
    return in;
}

// Ten clients, each its own process with its own connection.
class Clients final
{
public:
    // Without a login the clients are the administrator's.
    Clients(const QString& database, int n, const QString& login = {}, const QString& password = {})
    {
        QStringList args{database};
        if (!login.isEmpty())
            args << login << password;
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/race_client"), args);
            m_procs.push_back(std::move(p));
        }
        for (auto& p : m_procs)
            if (readLine(*p) != QLatin1String("ready"))
                throw std::runtime_error("a race client did not start");
    }
    ~Clients()
    {
        for (auto& p : m_procs) {
            p->closeWriteChannel();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }
    // Sends each client its command, holds them all at a lock on the server
    // until every one waits there, lets them go at once and collects every answer.
    QStringList run(TDataCon& starter, const QStringList& commands)
    {
        starter.exec(QStringLiteral("SELECT pg_advisory_lock(7770777)"));
        for (size_t i = 0; i < m_procs.size(); ++i)
            m_procs[i]->write(
                (QStringLiteral("barrier\t") + commands.value(int(i)) + QLatin1Char('\n')).toUtf8());
        for (auto& p : m_procs)
            p->waitForBytesWritten(5000); // QProcess sends only from its event handling
        QElapsedTimer waiting;
        waiting.start();
        while (starter.exec(QStringLiteral(
                                "SELECT count(*) AS n FROM pg_locks WHERE locktype = 'advisory' AND NOT "
                                "granted AND objid = 7770777"))
                       .integer(QStringLiteral("n")) < qint64(m_procs.size()) &&
               waiting.elapsed() < 30000)
            QThread::msleep(2);
        starter.exec(QStringLiteral("SELECT pg_advisory_unlock(7770777)"));
        QStringList answers;
        for (auto& p : m_procs)
            answers << readLine(*p);
        return answers;
    }

private:
    static QString readLine(QProcess& p)
    {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000))
                return QStringLiteral("no answer");
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

constexpr int kClients = 10;

} // namespace

class TestExactlyOnce final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { disableClientEncryption(); }

    void cleanupTestCase()
    {
        // The summary: every scenario's violations must be 0.
        std::printf("\n%-58s %6s %10s\n", "scenario", "runs", "violations");
        for (const TableRow& r : table())
            std::printf("%-58s %6d %10d\n", r.scenario.toUtf8().constData(), r.runs, r.violations);
        std::fflush(stdout);
    }

    // -- a lost answer: the work was done, the client must not do it again --

    void lostReply_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<FaultProxy::Fault>("fault");
        using F = FaultProxy::Fault;
        for (const char* work : {"status save in 2 Quarter", "status save in 4 Quarter", "sign-up",
                                 "office insert", "program insert"}) {
            QTest::addRow("%s, COMMIT served, answer lost", work)
                << QString::fromLatin1(work) << F::DropReply;
            QTest::addRow("%s, COMMIT lost on the way", work) << QString::fromLatin1(work) << F::DropRequest;
        }
    }
    void lostReply()
    {
        QFETCH(QString, work);
        QFETCH(FaultProxy::Fault, fault);
        DbFixture db;
        TDataCon& check = *db.data();
        const qint64 office = addOffice(check, QStringLiteral("City Engineering Office"), 1, 1);
        const qint64 row =
            addRow(check, {{"bud_year", thisYear()}, {"officeid", office}, {"title_dev", "Road"}});

        const ConnectionSettings s = db.settings();
        FaultProxy proxy(s.server, s.port, 60000, 8);
        TDataCon client;
        ConnectionSettings via = s;
        via.server = QStringLiteral("127.0.0.1");
        via.port = proxy.port();
        client.connectTo(via);
        DataCon = &client;
        proxy.arm(fault, "COMMIT");

        qint64 got = 0;
        qint64 expected = 0;
        if (work.startsWith(QLatin1String("status save"))) {
            const bool fourth = work.endsWith(QLatin1String("4 Quarter"));
            const QString y = thisYear();
            QCOMPARE(StatusSave::save(
                         {y, QString::number(row), QString(), y, QString()},
                         statusInput(fourth ? QStringLiteral("4 Quarter") : QStringLiteral("2 Quarter"))),
                     SaveOutcome::Saved);
            got = count(check, QStringLiteral("SELECT count(*) FROM dev_prog WHERE devs_progid = $1"), {row});
            expected = fourth ? 2 : 3; // the row and its open row; the row and quarters 3 and 4
            if (fourth)
                QCOMPARE(count(check,
                               QStringLiteral("SELECT count(*) FROM dev_prog WHERE exclucive_years IS NULL")),
                         qint64(1));
        } else if (work == QLatin1String("sign-up")) {
            SignupRules::insertAccount({"Ana", "Cruz", "ana", "pw", {}, "ana@example.org"},
                                       QString::number(office));
            got = count(check, QStringLiteral("SELECT count(*) FROM end_user WHERE usernames = 'ana'"));
            expected = 1;
        } else if (work == QLatin1String("office insert")) {
            OfficeRecord o;
            o.texts = QStringList(10, QStringLiteral("x"));
            o.texts[0] = QStringLiteral("Health Office");
            o.level = QStringLiteral("2");
            OfficeRules::insert(client, o);
            got =
                count(check, QStringLiteral("SELECT count(*) FROM offices WHERE off_name = 'Health Office'"));
            expected = 1;
        } else {
            ProgramEntry::save(QStringLiteral("save"), 0, programInput(office));
            got = count(check, QStringLiteral("SELECT count(*) FROM dev_prog WHERE title_dev = 'Farm road'"));
            expected = 1;
        }
        DataCon = &check;
        QVERIFY(proxy.fired());
        record(QStringLiteral("lost COMMIT answer/request: ") + work, got != expected);
        QCOMPARE(got, expected);
    }

    // -- a row deleted while its editor was open --

    void statusSaveOfVanishedRow()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 row = addRow(d, {{"bud_year", thisYear()}, {"title_dev", "Road"}});
        d.exec(QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = $1"), {row});
        const QString y = thisYear();
        QCOMPARE(StatusSave::save({y, QString::number(row), QString(), y, QString()}, statusInput("2 Quarter")),
                 SaveOutcome::Deleted);
        QCOMPARE(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")), qint64(0));
    }

    // A second window that opened the row before the first save still
    // believes the chain has not started: its save must not start it again.
    void staleChainIdFromAnotherWindow()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const qint64 row = addRow(d, {{"bud_year", thisYear()}, {"title_dev", "Road"}});
        const QString y = thisYear();
        const StatusContext stale{y, QString::number(row), QString(), y, QString()};
        QCOMPARE(StatusSave::save(stale, statusInput("2 Quarter")), SaveOutcome::Saved);
        QCOMPARE(StatusSave::save(stale, statusInput("2 Quarter")), SaveOutcome::Saved);
        QCOMPARE(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")), qint64(3));
    }

    // -- ten clients at once --

    void simultaneousSignIns()
    {
        constexpr int kRounds = 30; // 2–4 of 10 got in together before
        DbFixture db;
        const DbFixture::Person one = db.addPerson(QStringLiteral("one"), 0);
        const QString id = one.userid;
        // Ten units of the same person, each under the person's own login.
        Clients clients(db.name(), kClients, one.login, one.password);
        for (int round = 0; round < kRounds; ++round) {
            db.run(QStringLiteral("UPDATE end_user SET status_up = 0, pid = NULL, client_port = NULL"));
            const QStringList answers =
                clients.run(*db.data(), QStringList(kClients, QStringLiteral("signin\t") + id));
            const int completed = int(answers.count(QStringLiteral("completed")));
            const int refused = int(answers.count(QStringLiteral("elsewhere")));
            record(QStringLiteral("10 sign-ins to one account: not exactly one in"), completed != 1);
            QVERIFY2(completed == 1 && refused == kClients - 1, qPrintable(answers.join(QLatin1Char(','))));
        }
    }

    void simultaneousSignUps()
    {
        constexpr int kRounds = 8; // ten accounts of one name appeared at once before
        DbFixture db;
        db.run(QStringLiteral("INSERT INTO offices (officeid, off_name) VALUES (1, 'A')"));
        // Ten clients before anyone signed in: the sign-in login's.
        Clients clients(db.name(), kClients, db.role(QStringLiteral("signin")), DbFixture::kSigninPassword);
        for (int round = 0; round < kRounds; ++round) {
            QStringList commands;
            const QString name = QStringLiteral("Racer_%1\\x").arg(round);
            for (int i = 0; i < kClients; ++i) // the same name, in differing letter case
                commands << QStringLiteral("signup\t") + (i % 2 ? name.toUpper() : name.toLower());
            const QStringList answers = clients.run(*db.data(), commands);
            const qint64 stored =
                count(*db.data(), QStringLiteral("SELECT count(*) FROM end_user WHERE lower(usernames) = $1"),
                      {name.toLower()});
            record(QStringLiteral("10 sign-ups of one name: not exactly one account"), stored != 1);
            QCOMPARE(stored, qint64(1));
            QCOMPARE(answers.count(QStringLiteral("created")), 1);
            QCOMPARE(answers.count(QStringLiteral("taken")), kClients - 1);
        }
    }

    void simultaneousFirstStatusSaves()
    {
        constexpr int kRounds = 15; // 21 rows instead of 3 came from one round before
        DbFixture db;
        TDataCon& d = *db.data();
        Clients clients(db.name(), kClients);
        for (int round = 0; round < kRounds; ++round) {
            const qint64 row = addRow(d, {{"bud_year", thisYear()}, {"title_dev", "Road"}});
            const QStringList answers = clients.run(
                *db.data(), QStringList(kClients, QStringLiteral("status\t%1\t2 Quarter").arg(row)));
            const qint64 chain =
                count(d, QStringLiteral("SELECT count(*) FROM dev_prog WHERE devs_progid = $1"), {row});
            record(QStringLiteral("10 first status saves of one row: chain not 3 rows"), chain != 3);
            QCOMPARE(chain, qint64(3));
            QCOMPARE(answers.count(QStringLiteral("saved")), kClients);
        }
    }

    void programsAddedWhileOfficeIsDeleted()
    {
        constexpr int kRounds = 40; // orphans in 4 of 10 rounds before
        DbFixture db;
        TDataCon& d = *db.data();
        Clients clients(db.name(), kClients);
        for (int round = 0; round < kRounds; ++round) {
            const qint64 office = addOffice(d, QStringLiteral("Office %1").arg(round), 2, 1);
            QStringList commands;
            for (int i = 0; i < kClients; ++i)
                commands
                    << (i % 2 ? QStringLiteral("deloffice\t%1") : QStringLiteral("program\t%1")).arg(office);
            const QStringList answers = clients.run(*db.data(), commands);
            const bool officeThere =
                count(d, QStringLiteral("SELECT count(*) FROM offices WHERE officeid = $1"), {office}) == 1;
            const qint64 programs =
                count(d, QStringLiteral("SELECT count(*) FROM dev_prog WHERE officeid = $1"), {office});
            const bool orphans = !officeThere && programs > 0;
            const bool phantom = programs != answers.count(QStringLiteral("saved"));
            record(QStringLiteral("programs added while their office is deleted: orphans"),
                   orphans || phantom);
            QVERIFY2(!orphans && !phantom, qPrintable(answers.join(QLatin1Char(','))));
            for (const QString& a : answers)
                QVERIFY2(!a.startsWith(QLatin1String("error")), qPrintable(a));
        }
    }
};

QTEST_GUILESS_MAIN(TestExactlyOnce)
#include "tst_exactly_once.moc"
