// The report as a PDF: page size and texts (read back with poppler's
// pdfinfo and pdftotext), and the headless command line's exit codes.
#include "DbFixture.h"
#include "Errors.h"
#include "ReportDocument.h"
#include "ReportPdf.h"
#include "ReportRenderer.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& file)
{
    return run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
}
QString pdfInfo(const QString& file)
{
    return run(QStringLiteral("pdfinfo"), {file});
}

ReportRow row(const QString& title)
{
    ReportRow r;
    r.values = {QStringLiteral("2024"),
                QStringLiteral("Program"),
                title,
                QStringLiteral("Poblacion"),
                QStringLiteral("By Contract"),
                QStringLiteral("120"),
                QStringLiteral("1234567.50"),
                QString(),
                QStringLiteral("-25.00"),
                QStringLiteral("3 Quarter"),
                QStringLiteral("March 2025"),
                QStringLiteral("On going")};
    return r;
}

void fill(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Engineering Office', 0, 1), (2, 'O''Brien''s Office', 0, 1);"
        "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation) VALUES "
        " ('Farm to market road', 1, '3 Quarter', '2024-01-01', 1234567.5),"
        " ('Health centre', 2, '3 Quarter', '2024-01-01', 10)"));
}

} // namespace

class TestReportPdf final : public QObject
{
    Q_OBJECT

private slots:
    void pageSizeAndTexts()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        std::vector<ReportRow> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back(row(QStringLiteral("Road number %1").arg(i)));
        const ReportDocument doc(std::move(rows), QStringLiteral("For the Quarter Ended June 30, 2024"),
                                 QLocale(QStringLiteral("en_US")));
        writeReportPdf(doc, file);

        const QString info = pdfInfo(file);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+936 x 612 pts"))),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pageCount()))));

        const QString text = pdfText(file);
        // The header, quarter line included, is on every page.
        QCOMPARE(int(text.count(QStringLiteral("20% DEVELOPMENT PROGRAM"))), doc.pageCount());
        QCOMPARE(int(text.count(QStringLiteral("For the Quarter Ended June 30, 2024"))), doc.pageCount());
        for (const QString& t :
             {QStringLiteral("Report of Fund Utilization and Status of Program/Project Implementation"),
              QStringLiteral("Disbursment"), QStringLiteral("Road number 0"),
              QStringLiteral("Road number 39"), QStringLiteral("1,234,567.50"), QStringLiteral("-25.00"),
              QStringLiteral("City Mayor"), QStringLiteral("City Planning & Dev't Coordinator"),
              QStringLiteral("Head of Implementing Office")})
            QVERIFY2(text.contains(t), qPrintable(t));
        QCOMPARE(int(text.count(QStringLiteral("Certified Correct:"))), 1);
    }

    void pageRangeAndCopies()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("range.pdf"));
        std::vector<ReportRow> rows;
        for (int i = 0; i < 60; ++i)
            rows.push_back(row(QStringLiteral("Road number %1").arg(i)));
        const ReportDocument doc(std::move(rows), {});
        QVERIFY(doc.pageCount() >= 3);
        {
            QPdfWriter writer(file);
            ReportRenderer(doc).print(writer, 2, 3, 2);
        }
        QVERIFY(pdfInfo(file).contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
        const QString text = pdfText(file);
        QVERIFY(!text.contains(QStringLiteral("Road number 0\n")));
        QCOMPARE(int(text.count(QStringLiteral("Road number 30\n"))), 2);
    }

    void noRowsIsOneBlankPage()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("empty.pdf"));
        writeReportPdf(ReportDocument({}, QStringLiteral("For the Quarter Ended")), file);
        QVERIFY(pdfInfo(file).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QVERIFY(pdfText(file).trimmed().isEmpty());
    }

    void unwritableFileLeavesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("missing/report.pdf"));
        QVERIFY_THROWS_EXCEPTION(QuorvelError,
                                 writeReportPdf(ReportDocument({row(QStringLiteral("x"))}, {}), file));
        QVERIFY(!QFile::exists(file));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList ok = {"--year",    "2024",     "--quarter",
                                "3 Quarter", "--office", "city engineering office"};
        QTest::newRow("report") << ok << 0 << QString();
        QTest::newRow("office with a quote")
            << QStringList{"--year", "2024", "--quarter", "3 Quarter", "--office", "O'Brien's Office"} << 0
            << QString();
        QTest::newRow("unknown office")
            << QStringList{"--year", "2024", "--quarter", "3 Quarter", "--office", "Nobody"} << 1
            << "No office is named \"Nobody\"";
        QTest::newRow("bad quarter") << QStringList{"--year",    "2024",     "--quarter",
                                                    "5 Quarter", "--office", "x"}
                                     << 2 << "is not one of";
        QTest::newRow("bad year") << QStringList{"--year", "24x", "--quarter", "3 Quarter", "--office", "x"}
                                  << 2 << "not a four-digit year";
        QTest::newRow("missing office")
            << QStringList{"--year", "2024", "--quarter", "3 Quarter"} << 2 << "Missing --office";
        QTest::newRow("no settings file") << (ok + QStringList{"--ini", "NOINI"}) << 1 << "was not found";
        QTest::newRow("wrong password") << (ok + QStringList{"--ini", "BADINI"}) << 1 << "password";
        QTest::newRow("unwritable file")
            << (ok + QStringList{"--report-pdf", "MISSINGDIR"}) << 1 << "Cannot write";
        // Only a regular file is ever replaced.
        QTest::newRow("target is a named pipe")
            << (ok + QStringList{"--report-pdf", "FIFO"}) << 1 << "is not a regular file";
        QTest::newRow("target is a folder")
            << (ok + QStringList{"--report-pdf", "SUBDIR"}) << 1 << "is not a regular file";
        QTest::newRow("year with a line break")
            << QStringList{"--year", "2024\n", "--quarter", "3 Quarter", "--office", "x"} << 2
            << "not a four-digit year";
        QTest::newRow("office that is no pattern")
            << QStringList{"--year", "2024", "--quarter", "3 Quarter", "--office", "\\"} << 1
            << "No office is named \"\\\"";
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
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        // A file already there stays as it was when the run fails.
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString fifo = dir.filePath(QStringLiteral("sub/pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QStringList full = {QStringLiteral("--report-pdf"), file, QStringLiteral("--ini"), ini};
        for (QString a : args) {
            a.replace(QLatin1String("NOINI"), dir.filePath(QStringLiteral("none.ini")));
            a.replace(QLatin1String("BADINI"), dir.filePath(QStringLiteral("bad.ini")));
            a.replace(QLatin1String("MISSINGDIR"), dir.filePath(QStringLiteral("missing/report.pdf")));
            if (a == QLatin1String("FIFO"))
                a = fifo;
            if (a == QLatin1String("SUBDIR"))
                a = dir.filePath(QStringLiteral("sub"));
            full << a;
        }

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
        const QStringList left =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left, (QStringList{"System_Control.ini", "bad.ini", "report.pdf"}));
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()); // still the pipe
        if (exitCode != 0) {
            QVERIFY2(err.contains(message, Qt::CaseInsensitive), qPrintable(err));
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
            return;
        }
        QVERIFY(pdfInfo(file).contains(QRegularExpression(QStringLiteral("Page size:\\s+936 x 612 pts"))));
        const QString text = pdfText(file);
        QVERIFY(text.contains(QStringLiteral("For the Quarter Ended September 30, 2024")));
        const bool engineering = args.contains(QStringLiteral("city engineering office"));
        QCOMPARE(text.contains(QStringLiteral("Farm to market road")), engineering);
        QCOMPARE(text.contains(QStringLiteral("Health centre")), !engineering);
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
