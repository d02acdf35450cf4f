// One client of the race tests: its own process and its own connection,
// running the program's rules the way the windows call them. It reads one
// command a line (fields separated by tabs) and answers one word a line, so
// the test can start ten of them on the same statement at the same moment.
//
//   race_client DATABASE
//   [barrier TAB] signin USERID | signup NAME | status ROWID QUARTER | program OFFICEID | deloffice OFFICEID
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "OfficeRules.h"
#include "ProgramEntry.h"
#include "SignIn.h"
#include "SignupRules.h"
#include "StatusSave.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <iostream>
#include <string>

using namespace quorvel;

namespace {

// The program takes its own server pid once, at start-up.
QString g_ownPid;

QString answer(QStringList f)
{
    if (f.value(0) == QLatin1String("barrier")) {
        // Every client waits here on the test's lock, so all go at the same instant.
        f.removeFirst();
        DataCon->exec(QStringLiteral("SELECT pg_advisory_lock_shared(7770777)"));
        DataCon->exec(QStringLiteral("SELECT pg_advisory_unlock_shared(7770777)"));
    }
    const QString& cmd = f.value(0);
    if (cmd == QLatin1String("signin")) {
        switch (SignIn().claimSession(f.value(1), g_ownPid)) {
        case SignIn::SessionState::Free:
        case SignIn::SessionState::OwnSession:
            return QStringLiteral("completed");
        case SignIn::SessionState::ActiveElsewhere:
            return QStringLiteral("elsewhere");
        case SignIn::SessionState::EndedIdle:
            return QStringLiteral("ended");
        }
    }
    if (cmd == QLatin1String("signup")) {
        if (!SignupRules::userNameAvailable(f.value(1)))
            return QStringLiteral("taken");
        SignupInput in{QStringLiteral("Ana"),
                       QStringLiteral("Cruz"),
                       f.value(1),
                       QStringLiteral("pw"),
                       QString(),
                       QStringLiteral("ana@example.org")};
        try {
            SignupRules::insertAccount(in, QStringLiteral("1"));
        } catch (const QuorvelError& e) {
            if (e.text() == SignupRules::kNameTakenText)
                return QStringLiteral("taken");
            throw;
        }
        return QStringLiteral("created");
    }
    if (cmd == QLatin1String("status")) {
        const QString year = QString::number(QDate::currentDate().year());
        // The list as every window saw it: a row whose chain has not started.
        const StatusContext ctx{year, f.value(1), QString(), year, QString()};
        StatusInput in;
        in.num_benef = QStringLiteral("10");
        in.year = year;
        in.quarter = f.value(2);
        in.month = 3;
        in.status = QStringLiteral("On-going");
        in.mechanism = QStringLiteral("By Contract");
        in.remarks = QStringLiteral("race");
        return StatusSave::save(ctx, in) == SaveOutcome::Saved ? QStringLiteral("saved") : QStringLiteral("gone");
    }
    if (cmd == QLatin1String("program")) {
        ProgramEntryInput in;
        in.bud_year = QStringLiteral("2024");
        in.type_dev = QStringLiteral("Infrastructure");
        in.title_dev = QStringLiteral("Race road");
        in.specific_loc = QStringLiteral("Here");
        in.num_benef = QStringLiteral("5");
        in.officeChosen = true;
        in.off_id = f.value(1).toLongLong();
        try {
            ProgramEntry::save(QStringLiteral("save"), 0, in);
        } catch (const QuorvelError& e) {
            if (e.text() == ProgramEntry::kOfficeGoneText)
                return QStringLiteral("gone");
            throw;
        }
        return QStringLiteral("saved");
    }
    if (cmd == QLatin1String("deloffice")) {
        switch (OfficeRules::remove(*DataCon, f.value(1))) {
        case OfficeRules::DeleteResult::Deleted:
            return QStringLiteral("deleted");
        case OfficeRules::DeleteResult::HasAccounts:
        case OfficeRules::DeleteResult::HasPrograms:
            return QStringLiteral("refused");
        case OfficeRules::DeleteResult::Missing:
            return QStringLiteral("missing");
        }
    }
    return QStringLiteral("unknown-command");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TDataCon con;
    DataCon = &con;
    try {
        // A login and password, when given, stand for a person's own client.
        ConnectionSettings s = test::serverSettings(QString::fromLocal8Bit(argv[1]));
        if (argc >= 4) {
            s.user = QString::fromLocal8Bit(argv[2]);
            s.password = QString::fromLocal8Bit(argv[3]);
            s.passwordIsUtf8 = true;
        }
        con.connectTo(s);
    } catch (const QuorvelError& e) {
        std::printf("error %s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    g_ownPid = SignIn::backendPid();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        QString out;
        try {
            out = answer(QString::fromStdString(line).split(QLatin1Char('\t')));
        } catch (const QuorvelError& e) {
            out = QStringLiteral("error ") + e.text().simplified();
        }
        std::printf("%s\n", out.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return 0;
}
