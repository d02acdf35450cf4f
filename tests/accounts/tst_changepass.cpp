// Password change of the signed-in account against the real database.
#include "Child.h"
#include "DbFixture.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Passwords.h"
#include "Session.h"
#include "changepass_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

class TestChangePass final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DbFixture> db;
    QPointer<Tchangepass_forms> f;

    void signIn(const QString& stored)
    {
        session().userid =
            DataCon
                ->exec(QStringLiteral("INSERT INTO end_user (usernames, passwords, activate_status) "
                                      "VALUES ('maria', $1, 1) RETURNING end_userid"),
                       {stored})
                .text("end_userid");
    }
    QString stored()
    {
        return DataCon
            ->exec(QStringLiteral("SELECT passwords FROM end_user WHERE end_userid = $1"), {session().userid})
            .text("passwords");
    }
    void enterOld(const QString& typed)
    {
        child<QLineEdit>(f, "sEdit1")->insert(typed); // keyClicks knows no non-ASCII keys
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
    }

private slots:
    void init()
    {
        db = std::make_unique<DbFixture>();
        Msg::setAutoAnswer(true, QMessageBox::Ok);
        f = showForm<Tchangepass_forms>();
    }
    void cleanup()
    {
        if (f)
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Msg::clearTestHook();
        db.reset();
    }

    void inputsShowStars()
    {
        for (QLineEdit* e :
             {child<QLineEdit>(f, "sEdit1"), child<QLineEdit>(f, "sEdit2"), child<QLineEdit>(f, "sEdit3")}) {
            e->setText(QStringLiteral("pa'ss"));
            QCOMPARE(e->displayText(), QStringLiteral("*****"));
        }
    }

    void oldPasswordCheck_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("verified");
        QTest::newRow("right") << "O'Neil%ñ" << true << "O'Neil%ñ" << true;
        QTest::newRow("typed with blanks") << "secret" << true << "  secret " << true;
        QTest::newRow("wrong") << "secret" << true << "Secret" << false;
        QTest::newRow("stored with a blank never matches") << " secret" << true << " secret" << false;
        QTest::newRow("value from before hashing") << "plain'1" << false << "plain'1" << true;
    }
    void oldPasswordCheck()
    {
        QFETCH(QString, password);
        QFETCH(bool, hashed);
        QFETCH(QString, typed);
        QFETCH(bool, verified);
        signIn(hashed ? hashPassword(password) : password);
        QVERIFY(child<QLineEdit>(f, "sEdit1")->isEnabled());
        QVERIFY(!child<QLineEdit>(f, "sEdit2")->isEnabled());
        QVERIFY(!child<QLineEdit>(f, "sEdit3")->isEnabled());
        enterOld(typed);
        QCOMPARE(f->oldPasswordVerified(), verified);
        QCOMPARE(child<QLineEdit>(f, "sEdit1")->isEnabled(), !verified);
        QCOMPARE(child<QLineEdit>(f, "sEdit2")->isEnabled(), verified);
        QCOMPARE(child<QLineEdit>(f, "sEdit3")->isEnabled(), verified);
        QVERIFY(Msg::takeShown().isEmpty());
    }

    void save_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored as typed") << true << " new 'pass%Ñ "
                                         << " new 'pass%Ñ " << true << "";
        QTest::newRow("differ") << true << "abc"
                                << "abd" << false << "Please enter your new password again!";
        QTest::newRow("empty") << true << ""
                               << "" << false << "";
        QTest::newRow("old not verified") << false << "abc"
                                          << "abc" << false << "";
    }
    void save()
    {
        QFETCH(bool, verify);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, stores);
        QFETCH(QString, message);
        signIn(hashPassword(QStringLiteral("old")));
        if (verify)
            enterOld(QStringLiteral("old"));
        // Typed into the inputs even when they are disabled: "Save" must not care.
        child<QLineEdit>(f, "sEdit2")->setText(first);
        child<QLineEdit>(f, "sEdit3")->setText(second);
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        const QList<Msg::Shown> shown = Msg::takeShown();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().icon, QMessageBox::Information);
            QCOMPARE(shown.first().text, message);
        }
        if (stores) {
            QVERIFY(verifyPassword(second, stored()));
            QVERIFY(!f || !f->isVisible());
        } else {
            QVERIFY(verifyPassword(QStringLiteral("old"), stored()));
            QVERIFY(f && f->isVisible());
            QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        }
    }
};

QTEST_MAIN(TestChangePass)
#include "tst_changepass.moc"
