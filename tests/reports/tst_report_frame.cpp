// The report frame: lists, the three choice handlers and their render and
// quarter-line rules, the page box, the zoom box and buttons.
#include "Child.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "Dep20Report.h"
#include "MessageBoxes.h"
#include "Report20Rules.h"
#include "Report20_frame.h"
#include "SkinManager.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

void fill(const DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Engineering Office', 0, 1), (2, 'City Health Office', 0, 1), (3, 'City Budget Office', "
        "2, 0);"
        "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years) "
        " SELECT 'Road ' || g, 1, '3 Quarter', '2024-01-01' FROM generate_series(1, 60) g;"
        "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years) VALUES "
        " ('Clinic', 2, '1 Quarter', '2023-01-01'), ('Open road', 1, '', NULL);"));
}

void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    QVERIFY(i >= 0);
    box->setCurrentIndex(i);
    emit box->activated(i);
}

int zoomBox(const TReport20_frames& f)
{
    return Report20Rules::zoomFromText(child<QLineEdit>(&f, "mskPreviewPercentage")->text());
}

} // namespace

class TestReportFrame final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Dep20Report().ppLabel3 = kQuarterLineDefault;
        Msg::setAutoAnswer(true);
        Msg::takeShown();
    }
    void cleanup() { Msg::clearTestHook(); }

    void quarterLine_data()
    {
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << "1 Quarter"
                           << "For the Quarter Ended March 31, 2024";
        QTest::newRow("2") << "2 Quarter"
                           << "For the Quarter Ended June 30, 2024";
        QTest::newRow("3") << "3 Quarter"
                           << "For the Quarter Ended September 30, 2024";
        QTest::newRow("4") << "4 Quarter"
                           << "For the Quarter Ended December 31, 2024";
        QTest::newRow("exact comparison") << "3 quarter" << QString();
    }
    void quarterLine()
    {
        QFETCH(QString, quarter);
        QFETCH(QString, caption);
        QCOMPARE(Report20Rules::quarterCaption(quarter, QStringLiteral("2024")), caption);
    }

    void zoomText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("applied");
        QTest::newRow("below") << "5" << 25;
        QTest::newRow("above") << "999" << 250;
        QTest::newRow("empty") << "" << 100;
        QTest::newRow("with sign") << "150 %" << 150;
    }
    void zoomText()
    {
        QFETCH(QString, text);
        QFETCH(int, applied);
        QCOMPARE(Report20Rules::clampZoom(Report20Rules::zoomFromText(text)), applied);
    }

    void listsAtConstruction()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        QCOMPARE(child<QComboBox>(&frame, "sComboBox1")->count(), 2);
        QCOMPARE(child<QComboBox>(&frame, "sComboBox1")->itemText(0), QStringLiteral("2024"));
        QCOMPARE(child<QComboBox>(&frame, "sComboBox3")->count(), 2);
        QCOMPARE(child<QComboBox>(&frame, "sComboBox3")->itemText(1), QStringLiteral("City Health Office"));
        for (QComboBox* c : {child<QComboBox>(&frame, "sComboBox1"), child<QComboBox>(&frame, "sComboBox2"),
                             child<QComboBox>(&frame, "sComboBox3")})
            QCOMPARE(c->currentIndex(), -1);
        QVERIFY(frame.isEnabled());
        QVERIFY(!frame.viewer()->report());
        QVERIFY(child<QLineEdit>(&frame, "mskPreviewPage")->text().isEmpty());
        QVERIFY(child<QToolButton>(&frame, "spbPreview100Percent")->isChecked());
        QCOMPARE(child<QComboBox>(&frame, "sComboBox1")->objectName(), QStringLiteral("sComboBox1"));
        QCOMPARE(child<QComboBox>(&frame, "sComboBox1")->accessibleName(), QStringLiteral("Year"));
    }

    void choicesRenderByTheRules()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        frame.resize(1000, 700);

        // A year alone sets its parameter only.
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2023"));
        QCOMPARE(DataCon->Dep20ReportQuery->param(QStringLiteral("value")).toString(),
                 QStringLiteral("2023-01-01"));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        QCOMPARE(DataCon->Dep20ReportQuery->param(QStringLiteral("value")).toString(),
                 QStringLiteral("2024-01-01"));
        QVERIFY(!frame.viewer()->report());

        // A quarter sets the line but does not render.
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        QCOMPARE(Dep20Report().ppLabel3, QStringLiteral("For the Quarter Ended September 30, 2024"));
        QVERIFY(!frame.viewer()->report());

        // The office renders, with the quarter line.
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        auto first = frame.viewer()->report();
        QVERIFY(first);
        QCOMPARE(first->rowCount(), 61);
        QCOMPARE(first->quarterLine(), QStringLiteral("For the Quarter Ended September 30, 2024"));
        QCOMPARE(child<QLineEdit>(&frame, "mskPreviewPage")->text(), QStringLiteral("1"));
        QCOMPARE(zoomBox(frame), 100);
        // The preview draws what shows, not the whole report.
        QVERIFY(first->pageCount() >= 3);

        // With an office chosen, another quarter or year renders at once, and
        // the line names the quarter and year shown.
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("1 Quarter"));
        QVERIFY(frame.viewer()->report() != first);
        QCOMPARE(frame.viewer()->report()->quarterLine(),
                 QStringLiteral("For the Quarter Ended March 31, 2024"));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2023"));
        QCOMPARE(frame.viewer()->report()->quarterLine(),
                 QStringLiteral("For the Quarter Ended March 31, 2023"));
        QCOMPARE(frame.viewer()->report()->rowCount(), 1); // only the office's row without a year
        QVERIFY(Msg::takeShown().isEmpty());
    }

    // Under custom scaling captions stay beside their boxes, whole, and the
    // preview starts below the choices.
    void choicesStayAlignedWhenScaled_data()
    {
        QTest::addColumn<int>("ppi");
        QTest::newRow("120") << 120;
        QTest::newRow("144") << 144;
        QTest::newRow("back to 96") << 96;
    }
    void choicesStayAlignedWhenScaled()
    {
        QFETCH(int, ppi);
        DbFixture db;
        fill(db);
        TSkinManager manager;
        manager.setActive(false);
        TReport20_frames frame;
        frame.resize(809, 502);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        manager.animatedRescale(ppi * TSkinManager::monitorPPI() / 96);
        if (ppi == 96) { // there and back
            manager.animatedRescale(144 * TSkinManager::monitorPPI() / 96);
            manager.setScaleMode(ScaleMode::smVCL);
        }
        QApplication::processEvents();
        QApplication::processEvents();
        const auto rect = [&](const char* name) { return child<QWidget>(&frame, name)->geometry(); };
        const QRect year = rect("sComboBox1"), quarter = rect("sComboBox2"), office = rect("sComboBox3");
        for (QLabel* caption : frame.findChildren<QLabel*>()) {
            if (!caption->buddy())
                continue;
            const QRect c = caption->geometry();
            const QRect box = caption->buddy()->geometry();
            QVERIFY2(c.right() <= box.left(), qPrintable(caption->text()));
            QVERIFY2(c.width() >= caption->sizeHint().width(), qPrintable(caption->text()));
            QVERIFY(qAbs(c.center().y() - box.center().y()) <= 1);
            for (const QRect& other : {year, quarter, office})
                QVERIFY2(!c.intersects(other), qPrintable(caption->text()));
        }
        QVERIFY(!year.intersects(quarter));
        QVERIFY(frame.viewer()->geometry().top() > office.bottom());
        QVERIFY(!frame.viewer()->geometry().intersects(rect("pnlPreviewBar")));
        manager.setScaleMode(ScaleMode::smVCL);
    }

    void officeFirstListsRowsWithoutAYear()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        QVERIFY(frame.viewer()->report());
        QCOMPARE(frame.viewer()->report()->rowCount(), 1);
        QCOMPARE(frame.viewer()->report()->quarterLine(), QStringLiteral("For the Quarter Ended"));
    }

    void typedKeysChangeNoList()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        QTest::keyClicks(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("4"));
        QTest::keyClicks(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City"));
        QCOMPARE(child<QComboBox>(&frame, "sComboBox2")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(&frame, "sComboBox3")->currentIndex(), -1);
        // Nor in the open list: a letter does not pick the item for Enter.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        child<QComboBox>(&frame, "sComboBox3")->showPopup();
        QTest::keyClicks(child<QComboBox>(&frame, "sComboBox3")->view(), QStringLiteral("City H"));
        QTest::keyClick(child<QComboBox>(&frame, "sComboBox3")->view(), Qt::Key_Return);
        QCOMPARE(child<QComboBox>(&frame, "sComboBox3")->currentText(),
                 QStringLiteral("City Engineering Office"));
        // Arrow keys pick an item and count as a choice.
        QTest::keyClick(child<QComboBox>(&frame, "sComboBox1"), Qt::Key_Down);
        QCOMPARE(child<QComboBox>(&frame, "sComboBox1")->currentIndex(), 0);
        QCOMPARE(DataCon->Dep20ReportQuery->param(QStringLiteral("value")).toString(),
                 QStringLiteral("2024-01-01"));
    }

    void pageBoxAndPaging()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        frame.resize(1000, 700);
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        const int pages = frame.viewer()->pageCount();
        QVERIFY(pages >= 3);

        child<QToolButton>(&frame, "spbPreviewLast")->click();
        QCOMPARE(frame.viewer()->AbsolutePageNo(), pages);
        QCOMPARE(child<QLineEdit>(&frame, "mskPreviewPage")->text(), QString::number(pages));
        child<QToolButton>(&frame, "spbPreviewPrior")->click();
        QCOMPARE(child<QLineEdit>(&frame, "mskPreviewPage")->text(), QString::number(pages - 1));

        // Letters are dropped; digits and Enter go to the page.
        child<QLineEdit>(&frame, "mskPreviewPage")->clear(); // an empty box shows "1" and goes there
        QCOMPARE(child<QLineEdit>(&frame, "mskPreviewPage")->text(), QStringLiteral("1"));
        QCOMPARE(frame.viewer()->AbsolutePageNo(), 1);
        child<QLineEdit>(&frame, "mskPreviewPage")->selectAll();
        QTest::keyClicks(child<QLineEdit>(&frame, "mskPreviewPage"), QStringLiteral("x2"));
        QCOMPARE(child<QLineEdit>(&frame, "mskPreviewPage")->text(), QStringLiteral("2"));
        QCOMPARE(frame.viewer()->AbsolutePageNo(), 2);

        // A number that is not a whole number is an error; the page stays.
        child<QLineEdit>(&frame, "mskPreviewPage")->setText(QStringLiteral("99999999999"));
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(frame.viewer()->AbsolutePageNo(), 2);
    }

    void scrollingFollowsWithoutSnapping()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        QVERIFY(frame.viewer()->pageCount() >= 3);

        // Scrolling past the middle of a page makes the next one the page
        // shown; the view stays where the user scrolled it.
        QScrollBar* bar = frame.viewer()->verticalScrollBar();
        child<QToolButton>(&frame, "spbPreviewNext")->click();
        const int pageStep = bar->value();
        QVERIFY(pageStep > 0);
        child<QToolButton>(&frame, "spbPreviewFirst")->click();
        const int to = pageStep + pageStep * 3 / 5;
        bar->setValue(to);
        QCOMPARE(frame.viewer()->AbsolutePageNo(), 3);
        QCOMPARE(child<QLineEdit>(&frame, "mskPreviewPage")->text(), QStringLiteral("3"));
        QCOMPARE(bar->value(), to);
        bar->setValue(pageStep / 3);
        QCOMPARE(frame.viewer()->AbsolutePageNo(), 1);
        QCOMPARE(bar->value(), pageStep / 3);

        // Asking for a page still goes to its top.
        QTest::keyClick(child<QLineEdit>(&frame, "mskPreviewPage"), Qt::Key_Return);
        QCOMPARE(bar->value(), 0);
        child<QToolButton>(&frame, "spbPreviewNext")->click();
        QCOMPARE(bar->value(), pageStep);
    }

    void fitZoomKeepsThePageAtTheTop()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        QScrollBar* bar = frame.viewer()->verticalScrollBar();
        QCoreApplication::processEvents();
        QVERIFY(frame.viewer()->horizontalScrollBar()->isVisible());

        // The whole page drops the horizontal scroll bar, which makes the
        // view taller and the zoom larger once more: page 2 stays in place.
        child<QToolButton>(&frame, "spbPreviewNext")->click();
        child<QToolButton>(&frame, "spbPreviewWhole")->click();
        QCoreApplication::processEvents();
        QVERIFY(!frame.viewer()->horizontalScrollBar()->isVisible());
        const int atWhole = bar->value();
        QCOMPARE(frame.viewer()->AbsolutePageNo(), 2);
        QCOMPARE(zoomBox(frame), frame.viewer()->CalculatedZoom());
        child<QToolButton>(&frame, "spbPreviewFirst")->click();
        child<QToolButton>(&frame, "spbPreviewNext")->click();
        QCOMPARE(bar->value(), atWhole);
    }

    void zoomBoxAndButtons()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        frame.resize(1000, 700);
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        const auto enter = [&](const QString& typed) {
            child<QLineEdit>(&frame, "mskPreviewPercentage")->clear();
            child<QLineEdit>(&frame, "mskPreviewPercentage")->setCursorPosition(0);
            QTest::keyClicks(child<QLineEdit>(&frame, "mskPreviewPercentage"), typed);
            QTest::keyClick(child<QLineEdit>(&frame, "mskPreviewPercentage"), Qt::Key_Return);
        };
        enter(QStringLiteral("5"));
        QCOMPARE(frame.viewer()->CalculatedZoom(), 25);
        QCOMPARE(zoomBox(frame), 25);
        QVERIFY(!child<QToolButton>(&frame, "spbPreview100Percent")->isChecked());
        enter(QStringLiteral("999"));
        QCOMPARE(frame.viewer()->CalculatedZoom(), 250);
        QCOMPARE(zoomBox(frame), 250);
        enter(QString());
        QCOMPARE(frame.viewer()->CalculatedZoom(), 100);
        QCOMPARE(zoomBox(frame), 100);

        child<QToolButton>(&frame, "spbPreview100Percent")->click();
        QVERIFY(child<QToolButton>(&frame, "spbPreview100Percent")->isChecked());
        child<QToolButton>(&frame, "spbPreviewWidth")->click();
        QVERIFY(child<QToolButton>(&frame, "spbPreviewWidth")->isChecked());
        QVERIFY(!child<QToolButton>(&frame, "spbPreview100Percent")->isChecked());
        const int width = frame.viewer()->CalculatedZoom();
        QVERIFY(width != 100);
        QCOMPARE(zoomBox(frame), width);
        child<QToolButton>(&frame, "spbPreviewWhole")->click();
        QVERIFY(frame.viewer()->CalculatedZoom() < width);
        QCOMPARE(zoomBox(frame), frame.viewer()->CalculatedZoom());
    }

    void previewDrawsOnlyThePagesInView()
    {
        DbFixture db;
        fill(db);
        db.run(QStringLiteral(
            "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years) "
            "SELECT 'Bridge ' || g, 1, '3 Quarter', '2024-01-01' FROM generate_series(1, 500) g"));
        TReport20_frames frame;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        frame.viewer()->viewport()->repaint();
        QVERIFY(frame.viewer()->pageCount() > 20);
        QVERIFY(frame.viewer()->pagesDrawn() >= 1);
        QVERIFY(frame.viewer()->pagesDrawn() <= 2);
        child<QToolButton>(&frame, "spbPreviewLast")->click();
        frame.viewer()->viewport()->repaint();
        QVERIFY(frame.viewer()->pagesDrawn() <= 4);
    }

    void previewKeepsFewLargePagePictures()
    {
        DbFixture db;
        fill(db);
        db.run(QStringLiteral(
            "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years) "
            "SELECT 'Bridge ' || g, 1, '3 Quarter', '2024-01-01' FROM generate_series(1, 200) g"));
        TReport20_frames frame;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        child<QLineEdit>(&frame, "mskPreviewPercentage")->clear();
        child<QLineEdit>(&frame, "mskPreviewPercentage")->setCursorPosition(0);
        QTest::keyClicks(child<QLineEdit>(&frame, "mskPreviewPercentage"), QStringLiteral("250"));
        QTest::keyClick(child<QLineEdit>(&frame, "mskPreviewPercentage"), Qt::Key_Return);
        QCOMPARE(frame.viewer()->CalculatedZoom(), 250);
        QVERIFY(frame.viewer()->pageCount() > 10);
        for (int i = 0; i < 10; ++i) {
            child<QToolButton>(&frame, "spbPreviewNext")->click();
            frame.viewer()->viewport()->repaint();
        }
        // Pages at 250 % are large pictures: the preview keeps only a few.
        const double px = frame.viewer()->logicalDpiX() / 25.4 * 2.5 * frame.viewer()->devicePixelRatioF();
        const qint64 pageBytes = qint64(std::lround(330.201 * px)) * std::lround(215.9 * px) * 4;
        QVERIFY(frame.viewer()->cachedPages() >= 1);
        QVERIFY2(
            frame.viewer()->cachedPages() * pageBytes <= std::max(128LL * 1024 * 1024, 3 * pageBytes),
            qPrintable(
                QStringLiteral("%1 pages of %2 bytes").arg(frame.viewer()->cachedPages()).arg(pageBytes)));
    }

    void saveAsPdfWritesTheReportShown()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shown.pdf"));
        frame.savePdf(file); // nothing shown yet: nothing written
        QVERIFY(!QFile::exists(file));
        choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2024"));
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Engineering Office"));
        frame.savePdf(file);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(out.contains(QStringLiteral("For the Quarter Ended September 30, 2024")));
        QVERIFY(out.contains(QStringLiteral("Road 60")));
        QVERIFY(!frame.viewer()->Busy());

        // Another quarter chosen afterwards: what is saved is that quarter.
        choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("1 Quarter"));
        frame.savePdf(file);
        text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString after = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(after.contains(QStringLiteral("For the Quarter Ended March 31, 2024")));
        QVERIFY(!after.contains(QStringLiteral("September 30, 2024")));
    }

    void busyStateLocksTheBoxes()
    {
        DbFixture db;
        fill(db);
        TReport20_frames frame;
        frame.viewer()->setBusy(true);
        QVERIFY(!child<QLineEdit>(&frame, "mskPreviewPage")->isEnabled());
        QVERIFY(!child<QLineEdit>(&frame, "mskPreviewPercentage")->isEnabled());
        QCOMPARE(frame.viewer()->cursor().shape(), Qt::WaitCursor);
        frame.viewer()->setBusy(false);
        QVERIFY(child<QLineEdit>(&frame, "mskPreviewPage")->isEnabled());
        QCOMPARE(frame.viewer()->cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestReportFrame)
#include "tst_report_frame.moc"
