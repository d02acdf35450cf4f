// The report frame's part in closing a quarter: "Close this quarter" for
// level 1 once a report is shown, "Closed by <user> on <date>", reopening
// with a typed reason, and the plain warning above the preview when a closed
// quarter's rows were changed around the program.
#include "Child.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "QuarterClosing.h"
#include "ReopenQuarter_form.h"
#include "Report20_frame.h"
#include "Session.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QuarterChoice kQ3{2025, QStringLiteral("3 Quarter"), 3};

void seed(DbFixture& db)
{
    db.run(QStringLiteral(
        "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'City Planning and Development Office', 1, 0), (3, 'City Engineering Office', 0, 1),"
        " (4, 'City Health Office', 2, 1);"
        "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation) VALUES "
        " ('Road', 3, '3 Quarter', '2025-01-01', 100), ('Bridge', 3, '3 Quarter', '2025-01-01', 200),"
        " ('Clinic', 4, '3 Quarter', '2025-01-01', 300);"));
    // The level-1 user who closes, under her own login.
    db.signInAs(1, QStringLiteral("boss"));
}

void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    QVERIFY(i >= 0);
    box->setCurrentIndex(i);
    emit box->activated(i);
}

void showReport(TReport20_frames& frame, const QString& office = QStringLiteral("City Engineering Office"))
{
    choose(child<QComboBox>(&frame, "sComboBox1"), QStringLiteral("2025"));
    choose(child<QComboBox>(&frame, "sComboBox2"), QStringLiteral("3 Quarter"));
    choose(child<QComboBox>(&frame, "sComboBox3"), office);
}

} // namespace

class TestReportClosing final : public FormTest
{
    Q_OBJECT

private slots:
    void buttonsByLevel_data()
    {
        QTest::addColumn<QString>("userOffice");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<bool>("closeShown");
        QTest::addColumn<bool>("reopenShown");
        QTest::newRow("level 1, open") << "1" << false << true << true << false;
        QTest::newRow("level 1, closed") << "1" << true << true << false << true;
        QTest::newRow("level 0, open") << "3" << false << false << false << false;
        QTest::newRow("level 0, closed") << "3" << true << true << false << false;
        QTest::newRow("level 2, closed") << "4" << true << true << false << false;
    }
    void buttonsByLevel()
    {
        QFETCH(QString, userOffice);
        QFETCH(bool, closed);
        QFETCH(bool, barShown);
        QFETCH(bool, closeShown);
        QFETCH(bool, reopenShown);
        DbFixture db;
        seed(db);
        if (closed)
            QCOMPARE(QuarterClosing::close(*DataCon, kQ3, QStringLiteral("1")),
                     QuarterClosing::Outcome::Done);
        db.signInAs(userOffice.toLongLong());
        TReport20_frames frame;
        frame.resize(900, 600);
        frame.show();
        // Nothing before a report is shown.
        QVERIFY(child<QWidget>(&frame, "quarterClosingBar")->isHidden());
        showReport(frame);
        QCOMPARE(!child<QWidget>(&frame, "quarterClosingBar")->isHidden(), barShown);
        QCOMPARE(!child<QPushButton>(&frame, "closeQuarterButton")->isHidden(), closeShown);
        QCOMPARE(!child<QPushButton>(&frame, "reopenQuarterButton")->isHidden(), reopenShown);
        QCOMPARE(
            child<QLabel>(&frame, "closedLabel")->text().startsWith(QStringLiteral("Closed by boss on ")),
            closed);
        QVERIFY(child<QLabel>(&frame, "fingerprintWarning")->isHidden());
        // Another office's report of the same quarter is open.
        choose(child<QComboBox>(&frame, "sComboBox3"), QStringLiteral("City Health Office"));
        QVERIFY(child<QLabel>(&frame, "closedLabel")->text().isEmpty());
        QCOMPARE(!child<QPushButton>(&frame, "closeQuarterButton")->isHidden(),
                 userOffice == QLatin1String("1"));
    }

    void closeAndReopen()
    {
        DbFixture db;
        seed(db);
        db.signInAs(1, QStringLiteral("boss"));
        TReport20_frames frame;
        frame.resize(900, 600);
        frame.show();
        showReport(frame);

        // Asked first; No closes nothing.
        Msg::queueAnswers({QMessageBox::No});
        child<QPushButton>(&frame, "closeQuarterButton")->click();
        QVERIFY(!QuarterClosing::closing(*DataCon, kQ3));
        Msg::queueAnswers({QMessageBox::Yes});
        child<QPushButton>(&frame, "closeQuarterButton")->click();
        const QList<Msg::Shown> asked = Msg::takeShown();
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.last().text.contains(
            QStringLiteral("The 3 Quarter of 2025 will be closed for CITY ENGINEERING OFFICE.")));
        const auto state = QuarterClosing::closing(*DataCon, kQ3);
        QVERIFY(state);
        QCOMPARE(state->fingerprint, QuarterClosing::currentFingerprint(*db.data(), kQ3));
        QCOMPARE(child<QLabel>(&frame, "closedLabel")->text(), QuarterClosing::closedText(*state));
        QVERIFY(child<QPushButton>(&frame, "closeQuarterButton")->isHidden());
        QVERIFY(!child<QPushButton>(&frame, "reopenQuarterButton")->isHidden());

        // Reopening: "Reopen" waits for a reason; Cancel changes nothing.
        bool seen = false;
        onNextModal<ReopenQuarter_form>(
            [](ReopenQuarter_form* f) {
                QVERIFY(!child<QPushButton>(f, "reopenButton")->isEnabled());
                child<QPlainTextEdit>(f, "reasonMemo")->setPlainText(QStringLiteral("   "));
                QVERIFY(!child<QPushButton>(f, "reopenButton")->isEnabled());
            },
            &seen);
        child<QPushButton>(&frame, "reopenQuarterButton")->click();
        QVERIFY(seen);
        QVERIFY(QuarterClosing::closing(*DataCon, kQ3));

        seen = false;
        onNextModal<ReopenQuarter_form>(
            [](ReopenQuarter_form* f) {
                child<QPlainTextEdit>(f, "reasonMemo")
                    ->setPlainText(QStringLiteral("Bridge amount was wrong"));
                QVERIFY(child<QPushButton>(f, "reopenButton")->isEnabled());
                child<QPushButton>(f, "reopenButton")->click();
            },
            &seen);
        child<QPushButton>(&frame, "reopenQuarterButton")->click();
        QVERIFY(seen);
        QVERIFY(!QuarterClosing::closing(*DataCon, kQ3));
        QVERIFY(child<QLabel>(&frame, "closedLabel")->text().isEmpty());
        QVERIFY(!child<QPushButton>(&frame, "closeQuarterButton")->isHidden());
        const DbResult h = db.data()->exec(
            QStringLiteral("SELECT changed_by, note FROM change_history WHERE kind = 'reopening'"));
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.text(QStringLiteral("changed_by")), QStringLiteral("boss"));
        QCOMPARE(h.text(QStringLiteral("note")), QStringLiteral("Bridge amount was wrong"));
    }

    void mismatchShownAbovePreview()
    {
        DbFixture db;
        seed(db);
        QCOMPARE(QuarterClosing::close(*DataCon, kQ3, QStringLiteral("1")), QuarterClosing::Outcome::Done);
        db.run(QStringLiteral("ALTER TABLE dev_prog DISABLE TRIGGER USER;"
                              "UPDATE dev_prog SET appropriation = 999 WHERE title_dev = 'Road';"
                              "ALTER TABLE dev_prog ENABLE TRIGGER USER;"));
        db.signInAs(3); // any reader sees it
        TReport20_frames frame;
        frame.resize(900, 600);
        frame.show();
        showReport(frame);
        auto* warning = child<QLabel>(&frame, "fingerprintWarning");
        QVERIFY(!warning->isHidden());
        QVERIFY(warning->text().contains(QStringLiteral("are not those that were closed")));
        QVERIFY(frame.viewer()->report()); // the report still shows what is stored
        const QRect bar = child<QWidget>(&frame, "quarterClosingBar")->geometry();
        QVERIFY2(bar.bottom() < frame.viewer()->geometry().top(), "the warning stands above the preview");
        QVERIFY(warning->height() > 0);
    }
};

QTEST_MAIN(TestReportClosing)
#include "tst_report_closing.moc"
