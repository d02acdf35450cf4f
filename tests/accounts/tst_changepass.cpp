// Password change of the signed-in account against the real database: the
// account's password is its own login's, checked and set by the server.
#include "Child.h"
#include "DbFixture.h"
#include "Errors.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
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

    DbFixture::Person m_person;

    // Maria signed in with `password` under her own login.
    void signIn(const QString& password)
    {
        m_person = db->addPerson(QStringLiteral("maria"), 0, QStringLiteral("confirmed"), false, password);
        db->useSigninLogin();
        QVERIFY(DataCon->signInAs(m_person.login, password) == TDataCon::Login::SignedIn);
        session().userid = m_person.userid;
    }
    // Whether the server takes `password` for Maria's login now.
    bool works(const QString& password)
    {
        DbFixture::Person p = m_person;
        p.password = password;
        try {
            db->connectAs(p);
            return true;
        } catch (const DbError&) {
            return false;
        }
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
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("verified");
        QTest::newRow("right") << "O'Neil%ñ"
                               << "O'Neil%ñ" << true;
        QTest::newRow("typed with blanks") << "secret"
                                           << "  secret " << true;
        QTest::newRow("wrong") << "secret"
                               << "Secret" << false;
        QTest::newRow("stored with a blank never matches") << " secret"
                                                           << " secret" << false;
    }
    void oldPasswordCheck()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, verified);
        signIn(password);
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
        signIn(QStringLiteral("old"));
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
            QVERIFY(works(second));
            QVERIFY(!works(QStringLiteral("old")));
            QVERIFY(!f || !f->isVisible());
            // Recorded, without the password.
            QCOMPARE(
                db->data()
                    ->exec(QStringLiteral("SELECT note FROM change_history WHERE table_name = 'end_user' "
                                          "ORDER BY change_id DESC LIMIT 1"))
                    .text(QStringLiteral("note")),
                QStringLiteral("password changed"));
        } else {
            QVERIFY(works(QStringLiteral("old")));
            QVERIFY(f && f->isVisible());
            QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        }
    }
};

QTEST_MAIN(TestChangePass)
#include "tst_changepass.moc"
