// A program's whole life, step by step through the real windows: entry,
// first status save, later quarters, the fourth quarter's open row, its save
// in the next year, and "Completed" locking the chain. Each case replays the
// steps up to its own and compares every row of the register afterwards.
#include "Child.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "MoreDetail_Form.h"
#include "NewDevProg_Form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// Rows read as "quarter/year/status/role": the year relative to the server's
// (Y, Y-1), role "head" for the chain's first row, "chain" for the others.
struct Step
{
    const char* name;
    int row; // index of the saved row in key order; -1: the entry form
    const char* quarter;
    const char* status;
    QStringList rows; // the register after the step
    bool locked;      // the chain opens read-only afterwards
};

const QString kNew = QStringLiteral("-/-/-/-");

const QList<Step>& steps()
{
    static const QList<Step> s = {
        {"entry", -1, "", "", {kNew}, false},
        {"first save as 1 Quarter",
         0,
         "1 Quarter",
         "Initial",
         {"1 Quarter/Y-1/Initial/head", "2 Quarter/Y-1/Initial/chain", "3 Quarter/Y-1/Initial/chain",
          "4 Quarter/Y-1/Initial/chain"},
         false},
        {"later quarter, not the latest row",
         1,
         "2 Quarter",
         "Partial",
         {"1 Quarter/Y-1/Initial/head", "2 Quarter/Y-1/Partial/chain", "3 Quarter/Y-1/Initial/chain",
          "4 Quarter/Y-1/Initial/chain"},
         false},
        {"4 Quarter, the latest row: open row",
         3,
         "4 Quarter",
         "Partial",
         {"1 Quarter/Y-1/Initial/head", "2 Quarter/Y-1/Partial/chain", "3 Quarter/Y-1/Initial/chain",
          "4 Quarter/Y-1/Partial/chain", "-/-/Partial/chain"},
         false},
        {"open row saved in the next year",
         4,
         "1 Quarter",
         "Initial",
         {"1 Quarter/Y-1/Initial/head", "2 Quarter/Y-1/Partial/chain", "3 Quarter/Y-1/Initial/chain",
          "4 Quarter/Y-1/Partial/chain", "1 Quarter/Y/Initial/chain", "2 Quarter/Y/Initial/chain",
          "3 Quarter/Y/Initial/chain", "4 Quarter/Y/Initial/chain"},
         false},
        {"latest row Completed",
         7,
         "4 Quarter",
         "Completed",
         {"1 Quarter/Y-1/Initial/head", "2 Quarter/Y-1/Partial/chain", "3 Quarter/Y-1/Initial/chain",
          "4 Quarter/Y-1/Partial/chain", "1 Quarter/Y/Initial/chain", "2 Quarter/Y/Initial/chain",
          "3 Quarter/Y/Initial/chain", "4 Quarter/Y/Completed/chain"},
         true},
    };
    return s;
}

int currentYear()
{
    return DataCon->exec(QStringLiteral("SELECT to_char(now(),'yyyy') AS y")).text("y").toInt();
}

QStringList registerRows()
{
    const int y = currentYear();
    const DbResult r = DataCon->exec(QStringLiteral(
        "SELECT implement_period, EXTRACT(year from exclucive_years)::int AS yr, dis_status, devs_progid, "
        "dev_progid, "
        "(appropriation IS NULL AND obligation IS NULL AND disbursement IS NULL) AS no_amounts "
        "FROM dev_prog ORDER BY dev_progid"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QString year = QStringLiteral("-");
        if (!r.isNull(i, "yr")) {
            const qint64 d = r.integer(i, "yr") - y;
            year = d == 0 ? QStringLiteral("Y") : QStringLiteral("Y%1").arg(d);
        }
        QString role = QStringLiteral("-");
        if (!r.isNull(i, "devs_progid"))
            role = r.integer(i, "devs_progid") == r.integer(i, "dev_progid") ? QStringLiteral("head")
                                                                             : QStringLiteral("chain");
        const QString q = r.text(i, "implement_period");
        const QString st = r.text(i, "dis_status");
        out << (q.isEmpty() ? QStringLiteral("-") : q) + '/' + year + '/' +
                   (st.isEmpty() ? QStringLiteral("-") : st) + '/' + role;
        if (r.text(i, "no_amounts") != QLatin1String("t"))
            out.last() += QStringLiteral("/amounts");
    }
    return out;
}

struct Key
{
    QString bud_year, id, chain;
};
Key keyOf(int index)
{
    const DbResult r = DataCon->exec(
        QStringLiteral("SELECT bud_year, dev_progid, devs_progid FROM dev_prog ORDER BY dev_progid"));
    return {r.text(index, "bud_year"), r.text(index, "dev_progid"), r.text(index, "devs_progid")};
}

QPointer<TMoreDetail_Forms> openRow(int index)
{
    const Key k = keyOf(index);
    return showForm<TMoreDetail_Forms>([&](TMoreDetail_Forms* f) {
        f->ex_years = k.bud_year;
        f->ids = k.id;
        f->sub_ids = k.chain;
    });
}

void choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

bool runStep(const Step& s)
{
    Msg::queueAnswers({QMessageBox::Yes});
    if (s.row < 0) {
        QPointer<TNewDevProg_Forms> f = showForm<TNewDevProg_Forms>(
            [](TNewDevProg_Forms* form) { form->status = QStringLiteral("save"); });
        child<QLineEdit>(f, "sEdit1")->setText(QString::number(currentYear() - 1));
        child<QComboBox>(f, "sComboBox1")->setCurrentIndex(0);
        child<QLineEdit>(f, "sEdit2")->setText(QStringLiteral("Farm-to-market road"));
        child<QLineEdit>(f, "sEdit3")->setText(QStringLiteral("Barangay Dos"));
        child<QLineEdit>(f, "sEdit4")->setText(QStringLiteral("120"));
        choose(child<QComboBox>(f, "sComboBox3"), QStringLiteral("Engineering Office"));
        f->onSaveClicked();
        return QTest::qWaitFor([&] { return f.isNull(); });
    }
    QPointer<TMoreDetail_Forms> f = openRow(s.row);
    choose(child<QComboBox>(f, "sComboBox4"), QStringLiteral("Administration"));
    choose(child<QComboBox>(f, "sComboBox1"), QLatin1String(s.quarter));
    choose(child<QComboBox>(f, "sComboBox2"), QStringLiteral("Jun"));
    child<QPlainTextEdit>(f, "sMemo1")->setPlainText(QStringLiteral("Step: ") + QLatin1String(s.name));
    choose(child<QComboBox>(f, "sComboBox3"), QLatin1String(s.status));
    if (!child<QPushButton>(f, "sButton1")->isEnabled())
        return false;
    f->onSaveClicked();
    return QTest::qWaitFor([&] { return f.isNull(); });
}
} // namespace

class TestChainLife final : public FormTest
{
    Q_OBJECT

private slots:
    void life_data()
    {
        QTest::addColumn<int>("upTo");
        for (int i = 0; i < steps().size(); ++i)
            QTest::newRow(steps()[i].name) << i;
    }
    void life()
    {
        QFETCH(int, upTo);
        DbFixture db;
        db.run(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) "
                              "VALUES ('Engineering Office', 1, 1)"));
        // The list as the frame keeps it; every save opens it again.
        DataCon->Transactions->setSql(DataCon->Transactions->sql() + QStringLiteral(" ORDER BY dev_progid"));
        for (int i = 0; i <= upTo; ++i)
            QVERIFY2(runStep(steps()[i]), steps()[i].name);
        const Step& s = steps()[upTo];
        QCOMPARE(registerRows(), s.rows);
        QVERIFY(Msg::takeShown().size() == upTo + 1); // one question per step, no error
        QCOMPARE(DataCon->Transactions->result().rowCount(), s.rows.size());

        // Every row of the chain opens read-only once it is finished.
        for (int i = 0; i < s.rows.size(); ++i) {
            QPointer<TMoreDetail_Forms> f = openRow(i);
            QCOMPARE(!child<QPushButton>(f, "sButton1")->isEnabled(), s.locked);
            QCOMPARE(child<QPlainTextEdit>(f, "sMemo1")->isReadOnly(), s.locked);
            delete f;
        }
    }
};

QTEST_MAIN(TestChainLife)
#include "tst_chain_life.moc"
