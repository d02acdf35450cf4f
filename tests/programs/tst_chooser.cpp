// The action chooser: a borderless popup that opens the editor fitting the
// user's control level with the clicked row's values.
#include "AccountingDetail_Form.h"
#include "BudgetDetail_Form.h"
#include "Child.h"
#include "DbFixture.h"
#include "FormTest.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "MoreDetail_Form.h"
#include "TransactionOp_Form.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// What the modal editor that a click opened looked like; it is closed again.
struct Opened
{
    QString className;
    QString ids, ex_years, sub_ids;
};

Opened clickAndCatch(QToolButton* button)
{
    Opened seen;
    onNextModal<QWidget>([&](QWidget* w) {
        seen.className = QString::fromLatin1(w->metaObject()->className());
        if (auto* s = qobject_cast<StatusEditorForm*>(w)) {
            seen.ids = s->ids;
            seen.ex_years = s->ex_years;
            seen.sub_ids = s->sub_ids;
        } else if (auto* a = qobject_cast<AmountEditorForm*>(w)) {
            seen.ids = a->ids;
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents(); // the timer of a click that opened nothing
    return seen;
}
} // namespace

class TestChooser final : public FormTest
{
    Q_OBJECT

private slots:
    void popupShape()
    {
        TTransactionOp_Forms chooser;
        QVERIFY(chooser.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(chooser.isWindow());
        chooser.popupAt(QPoint(40, 50));
        QVERIFY(chooser.isVisible());
        // Three buttons of 41 pixels: the two actions and the chain's "History".
        QCOMPARE(chooser.size(), QSize(136, 123));
        QCOMPARE(chooser.pos(), QPoint(40, 50));
        QCOMPARE(child<QToolButton>(&chooser, "sSpeedButton1")->text(), QStringLiteral("Add amount details"));
        QCOMPARE(child<QToolButton>(&chooser, "sSpeedButton2")->text(), QStringLiteral("Add more details"));
        QCOMPARE(child<QToolButton>(&chooser, "sSpeedButton1")->height(), 41);
        QCOMPARE(child<QToolButton>(&chooser, "historyButton")->text(), QStringLiteral("History"));
        QCOMPARE(child<QToolButton>(&chooser, "historyButton")->height(), 41);
        QCOMPARE(child<QToolButton>(&chooser, "sSpeedButton2")->accessibleName(),
                 QStringLiteral("Add more details"));
        QCOMPARE(child<QToolButton>(&chooser, "sSpeedButton1")->cursor().shape(), Qt::PointingHandCursor);
    }

    void popupClosesOnAClickElsewhere()
    {
        QWidget other;
        other.resize(400, 300);
        other.move(300, 300);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        TTransactionOp_Forms chooser;
        chooser.popupAt(QPoint(10, 10));
        QVERIFY(chooser.isVisible());
        // Through the window system, as a real click arrives.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
        QTRY_VERIFY(!chooser.isVisible());
    }

    void escapeCloses()
    {
        TTransactionOp_Forms chooser;
        chooser.popupAt(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &chooser, Qt::Key_Escape);
        QVERIFY(!chooser.isVisible());
        // A press on its own buttons does not close it before the click lands.
        chooser.popupAt(QPoint(10, 10));
        QTest::mousePress(child<QToolButton>(&chooser, "historyButton"), Qt::LeftButton);
        QVERIFY(chooser.isVisible());
        QTest::mouseRelease(child<QToolButton>(&chooser, "historyButton"), Qt::LeftButton);
    }

    // Assistive tools walk the program's windows from the application: the
    // open chooser is among them, its buttons named.
    void chooserIsInTheAccessibilityTree()
    {
        TTransactionOp_Forms chooser;
        chooser.popupAt(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(app);
        QAccessibleInterface* found = nullptr;
        for (int i = 0; i < app->childCount(); ++i)
            if (app->child(i) && app->child(i)->object() == &chooser)
                found = app->child(i);
        QVERIFY(found);
        QCOMPARE(found->text(QAccessible::Name), QStringLiteral("Actions"));
        QStringList names;
        for (int i = 0; i < found->childCount(); ++i)
            names << found->child(i)->text(QAccessible::Name);
        QCOMPARE(names, QStringList({QStringLiteral("Add amount details"), QStringLiteral("Add more details"),
                                     QStringLiteral("History")}));
        chooser.hide();
    }

    void editorForTheLevel_data()
    {
        QTest::addColumn<QString>("oper_id");
        QTest::addColumn<QString>("opened");
        QTest::newRow("budget") << "2"
                                << "quorvel::TBudgetDetail_Forms";
        QTest::newRow("accounting") << "3"
                                    << "quorvel::TAccountingDetail_Forms";
        QTest::newRow("CPDO opens nothing") << "1"
                                            << "";
        QTest::newRow("default opens nothing") << "0"
                                               << "";
    }
    void editorForTheLevel()
    {
        QFETCH(QString, oper_id);
        QFETCH(QString, opened);
        DbFixture db;
        db.run(
            QStringLiteral("INSERT INTO dev_prog (dev_progid, bud_year, devs_progid) OVERRIDING SYSTEM VALUE "
                           "VALUES (31, 2025, 30)"));
        TTransactionOp_Forms chooser;
        chooser.ex_year = QStringLiteral("2025");
        chooser.id = QStringLiteral("31");
        chooser.sub_id = QStringLiteral("30");
        chooser.oper_id = oper_id;
        chooser.popupAt(QPoint(20, 20));
        const Opened seen = clickAndCatch(child<QToolButton>(&chooser, "sSpeedButton1"));
        QCOMPARE(seen.className, opened);
        if (!opened.isEmpty())
            QCOMPARE(seen.ids, QStringLiteral("31"));
        QVERIFY(!chooser.isVisible());
        QVERIFY(child<QToolButton>(&chooser, "sSpeedButton1")->isEnabled());
        QVERIFY(Msg::takeShown().isEmpty());
    }

    void moreDetailsOpensTheStatusEditorWithTheRow()
    {
        DbFixture db;
        db.run(
            QStringLiteral("INSERT INTO dev_prog (dev_progid, bud_year, devs_progid) OVERRIDING SYSTEM VALUE "
                           "VALUES (41, 2023, 40)"));
        TTransactionOp_Forms chooser;
        chooser.ex_year = QStringLiteral("2023");
        chooser.id = QStringLiteral("41");
        chooser.sub_id = QStringLiteral("40");
        chooser.oper_id = QStringLiteral("2");
        chooser.popupAt(QPoint(20, 20));
        const Opened seen = clickAndCatch(child<QToolButton>(&chooser, "sSpeedButton2"));
        QCOMPARE(seen.className, QStringLiteral("quorvel::TMoreDetail_Forms"));
        QCOMPARE(seen.ex_years, QStringLiteral("2023"));
        QCOMPARE(seen.ids, QStringLiteral("41"));
        QCOMPARE(seen.sub_ids, QStringLiteral("40"));
        QVERIFY(!chooser.isVisible());
        QVERIFY(Msg::takeShown().isEmpty());
    }
};

QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
