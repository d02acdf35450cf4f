// Long report work tells its progress and can be cancelled: the PDF of a
// long report leaves no file when cancelled, from the frame's "Cancel" too;
// the preview of a large office shows a bar while the rest is laid out, and
// its "Cancel" stops laying out ahead.
#include "Child.h"
#include "DbFixture.h"
#include "Dep20Report.h"
#include "MessageBoxes.h"
#include "Report20_frame.h"
#include "ReportDocument.h"
#include "ReportPdf.h"
#include "ReportViewer.h"
#include "WorkProgress.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

std::vector<ReportRow> rows(int n)
{
    std::vector<ReportRow> out;
    for (int i = 0; i < n; ++i) {
        ReportRow r;
        r.values = {
            QStringLiteral("2024"),      QStringLiteral("Program"),     QStringLiteral("Road %1").arg(i),
            QStringLiteral("Poblacion"), QStringLiteral("By Contract"), QStringLiteral("120"),
            QStringLiteral("1000.50"),   QStringLiteral("1000.00"),     QStringLiteral("25.00"),
            QStringLiteral("3 Quarter"), QStringLiteral("March 2025"),  QStringLiteral("On going")};
        out.push_back(r);
    }
    return out;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestReportCancel final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Dep20Report().ppLabel3 = kQuarterLineDefault;
        Msg::setAutoAnswer(true);
        WorkProgress::setShowDelay(0);
    }
    void cleanup()
    {
        Msg::clearTestHook();
        WorkProgress::setShowDelay(500);
    }

    void pdfProgressAndCancel_data()
    {
        QTest::addColumn<int>("stopAtPercent"); // -1: never
        QTest::addColumn<bool>("existing");
        QTest::newRow("whole") << -1 << false;
        QTest::newRow("cancelled while laying out") << 20 << false;
        QTest::newRow("cancelled while drawing") << 70 << false;
        QTest::newRow("cancelled over an earlier file") << 70 << true;
    }
    void pdfProgressAndCancel()
    {
        QFETCH(int, stopAtPercent);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        const ReportDocument doc(rows(1500), QStringLiteral("For the Quarter Ended September 30, 2024"));
        qint64 last = -1;
        bool monotonic = true;
        const bool written = writeReportPdf(doc, file, [&](qint64 done, qint64 total) {
            monotonic = monotonic && done >= last && done <= total;
            last = done;
            return stopAtPercent < 0 || done * 100 / total < stopAtPercent;
        });
        QVERIFY(monotonic);
        QCOMPARE(written, stopAtPercent < 0);
        if (written) {
            QVERIFY(QFileInfo(file).size() > 1000);
            return;
        }
        if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("earlier"));
            QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("report.pdf")});
        } else {
            QCOMPARE(filesIn(dir.path()), QStringList());
        }
    }

    // The frame's "Save as PDF" of a large office shows the bar; its
    // "Cancel" leaves no file.
    void frameSavePdfCancel()
    {
        DbFixture db;
        db.run(QStringLiteral(
            "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
            "VALUES "
            "(1, 'City Engineering Office', 0, 1);"
            "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation) "
            "SELECT 'Bridge ' || g, 1, '3 Quarter', '2024-01-01', 10 * g FROM generate_series(1, 3000) g"));
        TReport20_frames frame;
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        for (auto [box, text] : {std::pair{"sComboBox1", "2024"}, std::pair{"sComboBox2", "3 Quarter"},
                                 std::pair{"sComboBox3", "City Engineering Office"}}) {
            auto* b = child<QComboBox>(&frame, box);
            b->setCurrentIndex(b->findText(QString::fromLatin1(text)));
            emit b->activated(b->currentIndex());
        }
        QVERIFY(frame.viewer()->report());
        QTemporaryDir dir;
        bool clicked = false;
        QString barText;
        QTimer clicker;
        clicker.setInterval(0);
        connect(&clicker, &QTimer::timeout, this, [&] {
            // The preview's own bar may show too: the one of the saving.
            for (QWidget* panel :
                 frame.findChildren<QWidget*>(QString::fromLatin1(WorkProgress::kPanelName))) {
                auto* cancel = panel->findChild<QPushButton*>(QStringLiteral("workProgressCancel"));
                if (!cancel || !cancel->isVisible() ||
                    panel->findChild<QLabel*>()->text() != QStringLiteral("Saving as PDF…"))
                    continue;
                barText = panel->findChild<QLabel*>()->text();
                clicked = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
                clicker.stop();
            }
        });
        clicker.start();
        frame.savePdf(dir.filePath(QStringLiteral("big.pdf")));
        QVERIFY(clicked);
        QCOMPARE(barText, QStringLiteral("Saving as PDF…"));
        QCOMPARE(filesIn(dir.path()), QStringList());
        for (QWidget* panel : frame.findChildren<QWidget*>(QString::fromLatin1(WorkProgress::kPanelName)))
            QVERIFY(panel->findChild<QLabel*>()->text() != QStringLiteral("Saving as PDF…"));
    }

    // A long report's preview: the bar shows while the rest is laid out and
    // goes when it is done; "Cancel" stops laying out ahead, while a page
    // asked for is still laid out.
    void previewBar_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("laid out to the end") << false;
        QTest::newRow("cancelled") << true;
    }
    void previewBar()
    {
        QFETCH(bool, cancel);
        QWidget window;
        window.resize(900, 600);
        auto* viewer = new ReportViewer(&window);
        viewer->setGeometry(0, 0, 900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto doc = std::make_shared<const ReportDocument>(rows(20000), QStringLiteral("q"));
        viewer->setReport(doc);
        QVERIFY(!doc->complete());
        QTRY_VERIFY(window.findChild<QPushButton*>(QStringLiteral("workProgressCancel")));
        auto* panel = window.findChild<QWidget*>(QString::fromLatin1(WorkProgress::kPanelName));
        QCOMPARE(panel->findChild<QLabel*>()->text(), QStringLiteral("Preparing the report…"));
        // The window takes input meanwhile: the preview pages on.
        viewer->NextPage();
        QCOMPARE(viewer->AbsolutePageNo(), 2);
        if (!cancel) {
            QTRY_VERIFY_WITH_TIMEOUT(doc->complete(), 60000);
            QTRY_VERIFY(!window.findChild<QWidget*>(QString::fromLatin1(WorkProgress::kPanelName)));
            return;
        }
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("workProgressCancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(!window.findChild<QWidget*>(QString::fromLatin1(WorkProgress::kPanelName)));
        const int placed = doc->rowsLaidOut();
        QVERIFY(placed < doc->rowCount());
        QTest::qWait(200);
        QCOMPARE(doc->rowsLaidOut(), placed); // stopped
        viewer->LastPage();                   // asked for: laid out
        QVERIFY(doc->complete());
    }
};

QTEST_MAIN(TestReportCancel)
#include "tst_report_cancel.moc"
