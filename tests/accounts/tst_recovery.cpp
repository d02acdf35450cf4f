// Password recovery against the real database: the server makes the new
// password, sets it on the account's login and queues its mail; the client
// never sees it. (The mail service's own tests see it sent.)
#include "Child.h"
#include "DbFixture.h"
#include "Errors.h"
#include "ForgotPass_form.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {
QString uniqueAddress()
{
    static int n = 0;
    return QStringLiteral("person%1@orlena.example").arg(++n);
}
} // namespace

class TestRecovery final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DbFixture> db;

    DbFixture::Person addUser(const QString& name, const QString& email, int active, const QString& password)
    {
        const DbFixture::Person p =
            db->addPerson(name, 0, active ? QStringLiteral("confirmed") : QStringLiteral("pending"), false,
                          password, active);
        db->data()->exec(QStringLiteral("UPDATE end_user SET email_address = $2 WHERE end_userid = $1::int"),
                         {p.userid, email});
        return p;
    }
    bool works(DbFixture::Person p, const QString& password)
    {
        p.password = password;
        try {
            db->connectAs(p);
            return true;
        } catch (const DbError&) {
            return false;
        }
    }
    QStringList outbox(const QString& email)
    {
        const DbResult r = db->data()->exec(
            QStringLiteral("SELECT body FROM mail_outbox WHERE recipient = $1 ORDER BY mail_id"), {email});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, QStringLiteral("body"));
        return out;
    }
    TForgotPass_forms* open()
    {
        TForgotPass_forms* f = showForm<TForgotPass_forms>();
        f->FormActivate();
        return f;
    }

private slots:
    void init()
    {
        db = std::make_unique<DbFixture>();
        db->useSigninLogin();
        Msg::setAutoAnswer(true, QMessageBox::Ok);
    }
    void cleanup()
    {
        Msg::clearTestHook();
        closeOpenDialogs();
        db.reset();
    }

    void enterCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("exact") << "O'Hara%Ñ" << true;
        QTest::newRow("surrounding blanks") << "  O'Hara%Ñ " << true;
        QTest::newRow("other case") << "o'hara%ñ" << false;
        QTest::newRow("wildcard is no wildcard") << "O'Hara%" << false;
        QTest::newRow("not activated") << "newbie" << false;
        QTest::newRow("unknown") << "nobody" << false;
    }
    void enterCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        addUser(QStringLiteral("O'Hara%Ñ"), uniqueAddress(), 1, QStringLiteral("old"));
        addUser(QStringLiteral("newbie"), uniqueAddress(), 0, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        child<QLineEdit>(f, "sEdit1")->insert(typed); // keyClicks knows no non-ASCII keys
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        QCOMPARE(child<QPushButton>(f, "sButton1")->isEnabled(), enabled);
        // Any edit asks for Enter again.
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_End);
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Space);
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(Msg::takeShown().isEmpty());
        f->close();
    }

    void newPasswordIsSetAndQueued()
    {
        const QString email = uniqueAddress();
        const DbFixture::Person p = addUser(QStringLiteral("O'Hara%Ñ"), email, 1, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        child<QLineEdit>(f, "sEdit1")->insert(QStringLiteral(" O'Hara%Ñ "));
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        QVERIFY(child<QPushButton>(f, "sButton1")->isEnabled());
        QTest::mouseClick(child<QPushButton>(f, "sButton1"), Qt::LeftButton);
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(!f || !f->isVisible());

        const QStringList mails = outbox(email);
        QCOMPARE(mails.size(), 1);
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("^This is your new password \\[ (\\S{10}) \\] for your username : "
                               "\\[ O'Hara%Ñ \\]$"))
                .match(mails.first());
        QVERIFY2(m.hasMatch(), qPrintable(mails.first()));
        // The mailed password is the login's now; the old one stops working.
        QVERIFY(works(p, m.captured(1)));
        QVERIFY(!works(p, QStringLiteral("old")));
        // The client, still under the sign-in login, cannot read it.
        QVERIFY_THROWS_EXCEPTION(DbError, DataCon->exec(QStringLiteral("SELECT body FROM mail_outbox")));
    }

    // A server error while recovering: the window stays, the password stays,
    // nothing is queued, and the server's text is shown.
    void recoveryRefused()
    {
        const QString email = uniqueAddress();
        const DbFixture::Person p = addUser(QStringLiteral("rosa"), email, 1, QStringLiteral("old"));
        QPointer<TForgotPass_forms> f = open();
        QTest::keyClicks(child<QLineEdit>(f, "sEdit1"), QStringLiteral("rosa"));
        QTest::keyClick(child<QLineEdit>(f, "sEdit1"), Qt::Key_Return);
        db->run(QStringLiteral(
            "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'no mail today'; END $$;"
            "CREATE TRIGGER refuse BEFORE INSERT ON mail_outbox FOR EACH ROW EXECUTE FUNCTION refuse();"));
        f->onSendClicked();
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(QStringLiteral("no mail today")),
                 qPrintable(shown.first().text));
        QVERIFY(f && f->isVisible());
        QVERIFY(!child<QPushButton>(f, "sButton1")->isEnabled());
        QVERIFY(works(p, QStringLiteral("old")));
        QVERIFY(outbox(email).isEmpty());
        f->close();
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
