// The report's rows as a spreadsheet, from the frame and from the command
// line (--export and --export-list): the rows of the choices, read back from
// the files, equal the database's; failures leave no file and keep an
// earlier one.
#include "Child.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "Dep20Report.h"
#include "ExportReadBack.h"
#include "MessageBoxes.h"
#include "Report20_frame.h"
#include "ReportExport.h"
#include "TableExport.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QStringList kTitles = {
    QStringLiteral("Road \"Phase 2\", north"),
    QStringLiteral("=SUM(1,2)"),
    QStringLiteral("-Drainage"),
    QStringLiteral("@Clinic\nannex"),
    QStringLiteral("Señalización 東京"),
    QString(150, QLatin1Char('R')),
};

void fill(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Engineering Office', 0, 1), (2, 'City Health Office', 0, 1);"
        "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years) VALUES "
        " ('Other quarter', 1, '2 Quarter', '2024-01-01'), ('Clinic', 2, '3 Quarter', '2024-01-01'),"
        " ('Open road', 1, NULL, NULL);"));
    TDataCon& d = *DataCon;
    for (int i = 0; i < kTitles.size(); ++i)
        d.exec(
            QStringLiteral(
                "INSERT INTO dev_prog (bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, "
                "appropriation, obligation, disbursement, implement_period, estimate_comp, remark_status, "
                "officeid, exclucive_years) VALUES ($1, 'Program', $2, $3, '+By contract', '1,000', $4, $5, "
                "NULL, '3 Quarter', $6, $7, 1, '2024-01-01')"),
            {2024, kTitles.at(i), kTitles.at(kTitles.size() - 1 - i), QStringLiteral("%1.25").arg(i * 100000),
             QStringLiteral("-%1.75").arg(i),
             i % 2 ? QVariant(QStringLiteral("2025-0%1-01").arg(i + 1)) : QVariant(),
             QStringLiteral("=remark %1").arg(i)});
}

// The report's rows for office 1, 2024, "3 Quarter", read independently.
DbResult expected(TDataCon& d)
{
    return d.exec(QStringLiteral(
        "SELECT bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, appropriation, obligation, "
        "disbursement, implement_period, estimate_comp::date AS estimate_comp, remark_status FROM dev_prog "
        "WHERE officeid = 1 AND (EXTRACT(year FROM exclucive_years) = 2024 AND implement_period = '3 "
        "Quarter' "
        "OR exclucive_years IS NULL) ORDER BY dev_progid"));
}

QStringList reportTitles()
{
    QStringList t;
    for (const ExportColumn& c : ReportExport::columns())
        t << c.title;
    return t;
}

void compare(const QString& path, const DbResult& want)
{
    const bool csv = path.endsWith(QLatin1String(".csv"));
    const int columns = int(ReportExport::columns().size());
    QCOMPARE(columns, 12);
    if (csv) {
        const CsvFile f = readCsv(path);
        QVERIFY(f.crlfOnly);
        QCOMPARE(f.records.value(0), reportTitles());
        QCOMPARE(f.records.size(), want.rowCount() + 1);
        for (int r = 0; r < want.rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                const QString got = f.records.at(r + 1).value(c);
                const ExportKind kind = ReportExport::columns().at(c).kind;
                QCOMPARE(kind == ExportKind::Text ? CsvTableWriter::unguard(got) : got, want.text(r, c));
            }
        return;
    }
    const XlsxBook book = readXlsx(path);
    QCOMPARE(book.sheetNames,
             (QStringList{QStringLiteral("City Engineering Office"), QStringLiteral("About")}));
    QVERIFY(!book.anyFormula);
    const XlsxSheet& sheet = book.sheets.at(0);
    for (int c = 0; c < columns; ++c)
        QCOMPARE(sheet.cell(0, c).value, reportTitles().at(c));
    QCOMPARE(sheet.rowCount(), want.rowCount() + 1);
    for (int r = 0; r < want.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const XlsxCell cell = sheet.cell(r + 1, c);
            const QString db = want.text(r, c);
            switch (ReportExport::columns().at(c).kind) {
            case ExportKind::Text:
                QCOMPARE(cell.value, db);
                break;
            case ExportKind::Integer:
            case ExportKind::Amount:
                QCOMPARE(cell.value.toDouble(), db.toDouble());
                break;
            case ExportKind::MonthDate:
                if (db.isEmpty())
                    QVERIFY(cell.value.isEmpty());
                else
                    QCOMPARE(cell.value.toDouble(), excelSerial(QDate::fromString(db, Qt::ISODate)));
                break;
            }
        }
}

} // namespace

class TestReportExport final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Dep20Report().ppLabel3 = kQuarterLineDefault;
        Msg::setAutoAnswer(true);
    }
    void cleanup() { Msg::clearTestHook(); }

    void fromTheFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "rows.xlsx";
        QTest::newRow("csv") << "rows.csv";
    }
    void fromTheFrame()
    {
        QFETCH(QString, name);
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Nothing chosen, no report: nothing written.
        QVERIFY(!frame.exportTo(path));
        QVERIFY(!QFile::exists(path));
        const auto choose = [&](const char* box, const QString& text) {
            auto* b = child<QComboBox>(&frame, box);
            const int i = b->findText(text);
            QVERIFY(i >= 0);
            b->setCurrentIndex(i);
            emit b->activated(i);
        };
        choose("sComboBox1", QStringLiteral("2024"));
        choose("sComboBox2", QStringLiteral("3 Quarter"));
        choose("sComboBox3", QStringLiteral("City Engineering Office"));
        QVERIFY(frame.viewer()->report());
        const int shownRows = frame.viewer()->report()->rowCount();
        QVERIFY(frame.exportTo(path));
        const DbResult want = expected(*db.data());
        QCOMPARE(shownRows, want.rowCount());
        compare(path, want);
        // The preview keeps its rows.
        QCOMPARE(frame.viewer()->report()->rowCount(), shownRows);
        if (name.endsWith(QLatin1String(".xlsx"))) {
            const XlsxBook book = readXlsx(path);
            const XlsxSheet& about = book.sheets.at(1);
            QStringList lines;
            for (int r = 0; r < about.rowCount(); ++r)
                lines << about.cell(r, 0).value + QLatin1String(": ") + about.cell(r, 1).value;
            QVERIFY(lines.contains(QStringLiteral("Year: 2024")));
            QVERIFY(lines.contains(QStringLiteral("Quarter: 3 Quarter")));
            QVERIFY(lines.contains(QStringLiteral("Office: City Engineering Office")));
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList report = {"--year",    "2024",     "--quarter",
                                    "3 Quarter", "--office", "city engineering office"};
        QTest::newRow("report xlsx") << (QStringList{"--export", "OUT.xlsx"} + report) << 0 << QString();
        QTest::newRow("report csv") << (QStringList{"--export", "OUT.csv"} + report) << 0 << QString();
        QTest::newRow("list of an office xlsx")
            << QStringList{"--export-list", "OUT.xlsx", "--office", "City Engineering Office"} << 0
            << QString();
        QTest::newRow("list of every office csv")
            << QStringList{"--export-list", "OUT.csv", "--all"} << 0 << QString();
        QTest::newRow("unknown office") << (QStringList{"--export", "OUT.xlsx", "--year", "2024", "--quarter",
                                                        "3 Quarter", "--office", "Nobody"})
                                        << 1 << "No office is named \"Nobody\"";
        QTest::newRow("list of an unknown office")
            << QStringList{"--export-list", "OUT.csv", "--office", "Nobody"} << 1 << "No office is named";
        QTest::newRow("bad quarter") << (QStringList{"--export", "OUT.xlsx", "--year", "2024", "--quarter",
                                                     "5 Quarter", "--office", "x"})
                                     << 2 << "is not one of";
        QTest::newRow("bad year") << (QStringList{"--export", "OUT.xlsx", "--year", "24", "--quarter",
                                                  "3 Quarter", "--office", "x"})
                                  << 2 << "not a four-digit year";
        QTest::newRow("list without office or all")
            << QStringList{"--export-list", "OUT.csv"} << 2 << "either --office or --all";
        QTest::newRow("list with office and all")
            << QStringList{"--export-list", "OUT.csv", "--all", "--office", "x"} << 2
            << "either --office or --all";
        QTest::newRow("list with a year")
            << QStringList{"--export-list", "OUT.csv", "--all", "--year", "2024"} << 2
            << "belongs to --export";
        QTest::newRow("both exports")
            << (QStringList{"--export", "OUT.csv", "--export-list", "OUT.xlsx"} + report) << 2 << "either";
        QTest::newRow("other suffix")
            << (QStringList{"--export", "OUT.ods"} + report) << 2 << ".xlsx or .csv";
        QTest::newRow("wrong password")
            << (QStringList{"--export", "OUT.xlsx", "--ini", "BADINI"} + report) << 1 << "password";
        QTest::newRow("unwritable file xlsx")
            << (QStringList{"--export", "MISSINGDIR.xlsx"} + report) << 1 << "Cannot write";
        QTest::newRow("unwritable file csv")
            << (QStringList{"--export", "MISSINGDIR.csv"} + report) << 1 << "Cannot write";
        QTest::newRow("target is a folder")
            << (QStringList{"--export-list", "SUBDIR", "--all"}) << 1 << "is not a regular file";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        DbFixture db;
        fill(db);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("System_Control.ini"));
        db.writeIni(ini);
        db.writeIni(dir.filePath(QStringLiteral("bad.ini")), QStringLiteral("wrong password"));
        // The command acts as a person, under her own login.
        const DbFixture::Person reporter = db.addPerson(QStringLiteral("reporter"), 0);
        QString out;
        QStringList full = {QStringLiteral("--ini"), ini};
        for (QString a : args) {
            if (a.startsWith(QLatin1String("OUT."))) {
                a = dir.filePath(a);
                if (out.isEmpty())
                    out = a;
            }
            a.replace(QLatin1String("BADINI"), dir.filePath(QStringLiteral("bad.ini")));
            a.replace(QLatin1String("MISSINGDIR"), dir.filePath(QStringLiteral("missing/out")));
            if (a == QLatin1String("SUBDIR")) {
                QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.csv")));
                a = dir.filePath(QStringLiteral("sub.csv"));
            }
            full << a;
        }
        // A file already there stays as it was when the run fails.
        if (!out.isEmpty()) {
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QStringList before =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command sets it itself
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QUORVEL_PASSWORD"), reporter.password);
        p.setProcessEnvironment(env);
        p.start(binDir() + QStringLiteral("/quorvel_System"), full + QStringList{"--user", reporter.usernames});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitCode() == exitCode, qPrintable(QStringLiteral("%1: %2").arg(p.exitCode()).arg(err)));
        // No partial or temporary file beside it, whatever happened.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (exitCode != 0) {
            QVERIFY2(err.contains(message, Qt::CaseInsensitive), qPrintable(err));
            if (!out.isEmpty()) {
                QFile old(out);
                QVERIFY(old.open(QIODevice::ReadOnly));
                QCOMPARE(old.readAll(), QByteArray("old"));
            }
            return;
        }
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(QStringLiteral("Wrote ")));
        // Read and write for the user as an ordinary new file would be, not
        // the 0600 of a temporary one.
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
        TDataCon& d = *db.data();
        if (args.first() == QLatin1String("--export")) {
            compare(out, expected(d));
            return;
        }
        const bool all = args.contains(QStringLiteral("--all"));
        const qint64 rows =
            d.exec(all ? QStringLiteral("SELECT count(*) AS n FROM dev_prog")
                       : QStringLiteral("SELECT count(*) AS n FROM dev_prog WHERE officeid = 1"))
                .integer(QStringLiteral("n"));
        if (out.endsWith(QLatin1String(".csv"))) {
            QCOMPARE(readCsv(out).records.size(), rows + 1);
        } else {
            const XlsxBook book = readXlsx(out);
            QCOMPARE(book.sheetNames.value(0),
                     all ? QStringLiteral("All offices") : QStringLiteral("City Engineering Office"));
            QCOMPARE(book.sheets.at(0).rowCount(), rows + 1);
        }
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_report_export.moc"
