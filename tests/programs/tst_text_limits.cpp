// Every text box of the program windows takes no more than its column
// holds: a 151-character title never reaches the server as "value too long".
#include "DbFixture.h"
#include "MoreDetail_Form.h"
#include "NewDevProg_Form.h"
#include "ProgramColumns.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

class TestTextLimits final : public QObject
{
    Q_OBJECT

private:
    static int columnLength(const QString& column)
    {
        DbFixture db;
        return int(
            db.data()
                ->exec(QStringLiteral("SELECT character_maximum_length AS n FROM information_schema.columns "
                                      "WHERE table_name = 'dev_prog' AND column_name = $1"),
                       {column})
                .integer(QStringLiteral("n")));
    }

private slots:
    void entryForm_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::newRow("title") << "sEdit2"
                               << "title_dev";
        QTest::newRow("location") << "sEdit3"
                                  << "specific_loc";
        QTest::newRow("beneficiaries") << "sEdit4"
                                       << "num_benef";
    }
    void entryForm()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        const int length = columnLength(column);
        QVERIFY(length > 0);
        TNewDevProg_Forms form;
        auto* edit = form.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), length);
        QTest::keyClicks(edit, QString(length + 1, QLatin1Char('x')));
        QCOMPARE(edit->text().size(), length);
    }

    void statusEditor_data()
    {
        QTest::addColumn<bool>("withAmounts");
        QTest::newRow("status") << false;
        QTest::newRow("status and amounts") << true;
    }
    void statusEditor()
    {
        QFETCH(bool, withAmounts);
        const int beneficiaries = columnLength(QStringLiteral("num_benef"));
        const int remarks = columnLength(QStringLiteral("remark_status"));
        QCOMPARE(beneficiaries, ProgramColumns::kBeneficiaries);
        QCOMPARE(remarks, ProgramColumns::kRemarks);
        std::unique_ptr<StatusEditorForm> owned;
        if (withAmounts)
            owned = std::make_unique<TFullControl_forms>();
        else
            owned = std::make_unique<TMoreDetail_Forms>();
        StatusEditorForm& form = *owned;
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("sEdit1"));
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), beneficiaries);
        auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("sMemo1"));
        QVERIFY(memo);
        // Pasted and typed text alike stop at the column's length, with line breaks counted.
        memo->insertPlainText(QString(remarks - 2, QLatin1Char('r')) + QStringLiteral("\nabcdef"));
        QCOMPARE(memo->toPlainText().size(), remarks);
        QTest::keyClicks(memo, QStringLiteral("zz"));
        QCOMPARE(memo->toPlainText().size(), remarks);
        QVERIFY(memo->toPlainText().endsWith(QLatin1Char('\n') + QStringLiteral("a")));
    }
};

QTEST_MAIN(TestTextLimits)
#include "tst_text_limits.moc"
