// Deleting a program row from the list: a finished chain stays whole, a chain
// is taken apart from its latest row back, a row without chain id goes after
// the question, and a row gone meanwhile is reported, not crashed on.
#include "ChainRules.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "MessageBoxes.h"
#include "ProgramRows.h"
#include "Session.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"

#include <QTableView>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kFinished = QStringLiteral("Unable to delete this program/project.");
const QString kLaterRows = QStringLiteral("Delete the last quarter before you delete this data!");
const QString kQuestion = QStringLiteral("Are you sure you want to delete?");

bool exists(TDataCon& d, qint64 key)
{
    return count(d, QStringLiteral("SELECT count(*) FROM dev_prog WHERE dev_progid = $1"), {key}) == 1;
}

// Selects the row of `key` in the frame's grid as a user's click would.
void selectKey(TTransaction_frames& frame, qint64 key)
{
    auto* grid = frame.findChild<QTableView*>(QStringLiteral("sDBGrid1"));
    TransactionListModel* m = frame.listModel();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->fieldText(r, QStringLiteral("dev_progid")).toLongLong() == key) {
            grid->selectRow(r);
            return;
        }
    }
    QFAIL("row not listed");
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Msg::Shown& s : Msg::takeShown())
        texts << s.text;
    return texts;
}

} // namespace

class TestDeleteRules final : public QObject
{
    Q_OBJECT

    struct Chain
    {
        qint64 head = 0, second = 0, third = 0;
    };
    // Three quarters of 2025.
    static Chain addChain(TDataCon& d, const QString& lastStatus)
    {
        const QVariantMap common = {
            {"title_dev", "Chain"}, {"officeid", 2}, {"exclucive_years", "2025-01-01"}};
        const auto row = [&](const char* quarter, const QString& status) {
            QVariantMap m = common;
            m.insert("implement_period", quarter);
            m.insert("dis_status", status);
            return m;
        };
        Chain c;
        c.head = addHead(d, row("1 Quarter", QStringLiteral("Initial")));
        QVariantMap second = row("2 Quarter", QStringLiteral("Partial"));
        second.insert("devs_progid", c.head);
        c.second = addRow(d, second);
        QVariantMap third = row("3 Quarter", lastStatus);
        third.insert("devs_progid", c.head);
        c.third = addRow(d, third);
        return c;
    }

private slots:
    void init()
    {
        Msg::clearTestHook();
        // No box may block a test: unqueued questions are answered No.
        Msg::setAutoAnswer(true, QMessageBox::No);
    }
    void cleanup() { Msg::clearTestHook(); }

    void rules()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        const Chain finished = addChain(d, QStringLiteral("completed"));
        const Chain open = addChain(d, QStringLiteral("Partial"));
        const qint64 fresh = addRow(d, {{"title_dev", "New"}});
        for (qint64 key : {finished.head, finished.second, finished.third})
            QCOMPARE(ChainRules::checkDelete(d, key), ChainRules::DeleteRule::Finished);
        QCOMPARE(ChainRules::checkDelete(d, open.head), ChainRules::DeleteRule::LaterRows);
        QCOMPARE(ChainRules::checkDelete(d, open.second), ChainRules::DeleteRule::LaterRows);
        QCOMPARE(ChainRules::checkDelete(d, open.third), ChainRules::DeleteRule::Allowed);
        QCOMPARE(ChainRules::checkDelete(d, fresh), ChainRules::DeleteRule::Allowed);
        QCOMPARE(ChainRules::checkDelete(d, 999999), ChainRules::DeleteRule::Missing);

        // The delete checks again in its own transaction.
        QCOMPARE(ChainRules::deleteRow(d, open.second), ChainRules::DeleteRule::LaterRows);
        QVERIFY(exists(d, open.second));
        QCOMPARE(ChainRules::deleteRow(d, open.third), ChainRules::DeleteRule::Allowed);
        QCOMPARE(ChainRules::deleteRow(d, open.third), ChainRules::DeleteRule::Missing);
        QCOMPARE(ChainRules::deleteRow(d, finished.third), ChainRules::DeleteRule::Finished);
        QVERIFY(exists(d, finished.third));
    }

    void finishedChainIsRefused()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        addOffice(d, QStringLiteral("CPDO"), 1, 0);
        addOffice(d, QStringLiteral("Engineering"), 0, 1);
        const Chain c = addChain(d, QStringLiteral("Completed"));
        db.signInAs(1);
        TTransaction_frames frame;
        for (qint64 key : {c.third, c.head}) {
            selectKey(frame, key);
            frame.onDeleteClicked();
            QCOMPARE(shownTexts(), QStringList{kFinished});
            QVERIFY(exists(d, key));
        }
    }

    void chainIsTakenApartFromItsLatestRow()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        addOffice(d, QStringLiteral("CPDO"), 1, 0);
        addOffice(d, QStringLiteral("Engineering"), 0, 1);
        const Chain c = addChain(d, QStringLiteral("Partial"));
        db.signInAs(1);
        TTransaction_frames frame;

        selectKey(frame, c.second);
        frame.onDeleteClicked();
        QCOMPARE(shownTexts(), QStringList{kLaterRows});
        QVERIFY(exists(d, c.second));

        const QList<QPair<qint64, const char*>> rows = {
            {c.third, "3 Quarter"}, {c.second, "2 Quarter"}, {c.head, "1 Quarter"}};
        for (const auto& [key, quarter] : rows) {
            selectKey(frame, key);
            Msg::queueAnswers({QMessageBox::Yes});
            frame.onDeleteClicked();
            // The question keeps its text and names the row under it.
            const QList<Msg::Shown> shown = Msg::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, kQuestion);
            QCOMPARE(shown[0].informative,
                     QStringLiteral("Program: Chain\nQuarter and year: %1 2025").arg(QLatin1String(quarter)));
            QVERIFY(!exists(d, key));
            QCOMPARE(frame.listModel()->rowCount(),
                     int(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")))); // list refreshed
        }
    }

    void rowWithoutChainIdAsksFirst()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        addOffice(d, QStringLiteral("CPDO"), 1, 0);
        const qint64 fresh = addRow(d, {{"title_dev", "New"}, {"officeid", 1}});
        db.signInAs(1);
        TTransaction_frames frame;
        selectKey(frame, fresh);
        Msg::queueAnswers({QMessageBox::No});
        frame.onDeleteClicked();
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, kQuestion);
        QCOMPARE(shown[0].informative, QStringLiteral("Program: New\nQuarter and year: none yet"));
        QVERIFY(exists(d, fresh));
        Msg::queueAnswers({QMessageBox::Yes});
        frame.onDeleteClicked();
        QVERIFY(!exists(d, fresh));
    }

    void rowDeletedByAnotherClient()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        addOffice(d, QStringLiteral("CPDO"), 1, 0);
        const qint64 fresh = addRow(d, {{"title_dev", "New"}, {"officeid", 1}});
        db.signInAs(1);
        TTransaction_frames frame;
        selectKey(frame, fresh);
        db.connectAnother()->exec(QStringLiteral("DELETE FROM dev_prog WHERE dev_progid = $1"), {fresh});
        frame.onDeleteClicked();
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QCOMPARE(shown[0].text, QStringLiteral("This program/project no longer exists."));
        QCOMPARE(frame.listModel()->rowCount(), 0);
    }

    void nothingSelectedDoesNothing()
    {
        DbFixture db;
        TDataCon& d = *db.data();
        addOffice(d, QStringLiteral("CPDO"), 1, 0);
        addRow(d, {{"title_dev", "New"}, {"officeid", 1}});
        db.signInAs(1);
        TTransaction_frames frame;
        Msg::setAutoAnswer(true);
        frame.onDeleteClicked();
        frame.onEditClicked();
        QVERIFY(Msg::takeShown().isEmpty());
        QCOMPARE(count(d, QStringLiteral("SELECT count(*) FROM dev_prog")), qint64(1));
    }
};

QTEST_MAIN(TestDeleteRules)
#include "tst_delete_rules.moc"
