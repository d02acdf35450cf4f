#pragma once

#include "DataConn.h"

#include <QString>
#include <memory>

namespace quorvel::test {

// Server of the throwaway cluster the test script started (PGHOST, PGPORT,
// PGUSER, PGPASSWORD); always over TCP, as the client connects.
ConnectionSettings serverSettings(const QString& database = QStringLiteral("postgres"));

QString sourceDir();
QString binDir();
QString readFile(const QString& path);

// A fresh database with the schema for one test case, dropped again (with
// the roles the schema made for it) when the fixture goes. `DataCon` points
// at the administrator's connection until a person signs in (signInAs), and
// at that person's own connection from then on: the client's code runs under
// people's logins, the administrator's connection only sets up and checks.
class DbFixture final
{
public:
    DbFixture();
    ~DbFixture();
    DbFixture(const DbFixture&) = delete;
    DbFixture& operator=(const DbFixture&) = delete;

    const QString& name() const { return m_name; }
    // The administrator's (a superuser's) connection details.
    ConnectionSettings settings() const;
    // The administrator's connection, for setting up and checking.
    TDataCon* data() const { return m_data.get(); }
    TDataCon& admin() const { return *m_data; }

    // The register's role named `suffix` ("signin", "owner", "u12" …).
    QString role(const QString& suffix) const { return m_name + QLatin1Char('_') + suffix; }
    // The sign-in login's connection details (what a settings file holds).
    ConnectionSettings signinSettings() const;
    static const QString kSigninPassword;

    struct Person
    {
        QString userid;
        QString usernames;
        QString password;
        QString login;
    };
    // An account with its own login and password ("pw-" + name): activated
    // and confirmed unless told otherwise; `auditor` makes it an auditor.
    // `activate` 0 leaves it waiting for its mailed code (and pending).
    Person addPerson(const QString& usernames, qint64 officeid,
                     const QString& state = QStringLiteral("confirmed"), bool auditor = false,
                     const QString& password = {}, int activate = 1) const;
    // `DataCon` becomes a connection under the sign-in login, as the client
    // is before anyone signs in (the window tests of sign-in, sign-up and
    // recovery start from here).
    TDataCon& useSigninLogin();
    // A connection as that person (application name as given).
    std::unique_ptr<TDataCon> connectAs(const Person& person,
                                        const QString& applicationName = QStringLiteral("KOBRAN")) const;
    // While set (the form tests set it around every test), each new fixture
    // signs in a level-1 person of an office of its own (kTesterOffice,
    // without a name, so no list of offices shows it), so the windows run
    // under a person's login from the start.
    static bool& signInByDefault();
    static constexpr qint64 kTesterOffice = 9999;

    // Signs a person of `officeid` in as the client would: `DataCon` becomes
    // their connection, and session().userid and officeid are theirs. Made
    // on first use with the name given.
    Person signInAs(qint64 officeid, const QString& usernames = QStringLiteral("clerk"));
    // Another client of the same database (application name as given).
    std::unique_ptr<TDataCon> connectAnother(const QString& applicationName = QStringLiteral("KOBRAN")) const;
    // Runs a script of statements on the database.
    void run(const QString& sql) const { m_data->execScript(sql); }
    // Writes a settings file whose scrambled details point at this database.
    void writeIni(const QString& path, const QString& password = {}) const;

private:
    QString m_name;
    std::unique_ptr<TDataCon> m_data;
    std::unique_ptr<TDataCon> m_person;
};

} // namespace quorvel::test
