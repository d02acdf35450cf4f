#include "QuarterCommandLine.h"

#include "CommandLineSupport.h"
#include "DataConn.h"
#include "Errors.h"
#include "QuarterClosing.h"
#include "Report20Rules.h"

#include <QCommandLineParser>
#include <cstdio>

namespace quorvel {

bool QuarterCommandLine::requested(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--close-quarter") || a == QLatin1String("--reopen-quarter"))
            return true;
    }
    return false;
}

int QuarterCommandLine::run(const QStringList& arguments, const QString& defaultIni)
{
    QCommandLineParser parser;
    const QCommandLineOption close(QStringLiteral("close-quarter"), QStringLiteral("Close the quarter."));
    const QCommandLineOption reopen(QStringLiteral("reopen-quarter"), QStringLiteral("Reopen the quarter."));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Year, e.g. 2025."),
                                  QStringLiteral("YEAR"));
    const QCommandLineOption quarter(QStringLiteral("quarter"),
                                     QStringLiteral("\"1 Quarter\" ... \"4 Quarter\"."),
                                     QStringLiteral("QUARTER"));
    const QCommandLineOption office(QStringLiteral("office"), QStringLiteral("Implementing office name."),
                                    QStringLiteral("OFFICE"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name of a level-1 account."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption reason(QStringLiteral("reason"), QStringLiteral("Why the quarter is reopened."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file."),
                                 QStringLiteral("PATH"), defaultIni);
    parser.addOptions({close, reopen, year, quarter, office, user, reason, ini});

    return cli::run(
        [&] {
            cli::parse(parser, arguments);
            const bool closing = parser.isSet(close);
            if (closing == parser.isSet(reopen))
                throw cli::UsageError(QStringLiteral("Give either --close-quarter or --reopen-quarter."));
            for (const QCommandLineOption* o : {&year, &quarter, &office, &user})
                if (!parser.isSet(*o) || parser.value(*o).isEmpty())
                    throw cli::UsageError(QStringLiteral("Missing --%1.").arg(o->names().first()));
            if (closing && parser.isSet(reason))
                throw cli::UsageError(QStringLiteral("--reason belongs to --reopen-quarter."));
            if (!closing && parser.value(reason).trimmed().isEmpty())
                throw cli::UsageError(QStringLiteral("Reopening needs --reason with the reason typed out."));

            const QString yearText = parser.value(year);
            cli::checkYear(yearText);
            const QString quarterText = parser.value(quarter);
            cli::checkQuarter(quarterText);

            // Signed in as the person under their own login: the server
            // checks the level and records who acted.
            cli::Connection connection(parser.value(ini), parser.value(user));
            TDataCon& dataCon = connection.data();
            const PersonAccount* account = &connection.account();

            const std::optional<QString> officeid = Report20Rules::officeIdFor(parser.value(office));
            if (!officeid)
                throw QuorvelError(QStringLiteral("No office is named \"%1\".").arg(parser.value(office)));
            const QuarterChoice choice{yearText.toInt(), quarterText, officeid->toLongLong()};

            const QuarterClosing::Outcome outcome =
                closing ? QuarterClosing::close(dataCon, choice, account->officeid)
                        : QuarterClosing::reopen(dataCon, choice, account->officeid, parser.value(reason));
            if (outcome != QuarterClosing::Outcome::Done)
                throw QuorvelError(QuarterClosing::outcomeText(outcome));

            const QString sentence =
                dataCon
                    .exec(QStringLiteral("SELECT quorvel_closed_quarter_text($1, $2, $3) AS t"),
                          {choice.year, choice.quarter, choice.officeid})
                    .text(QStringLiteral("t"));
            const std::optional<QuarterClosingState> state = QuarterClosing::closing(dataCon, choice);
            if (closing && state)
                std::printf("%s %s. Fingerprint %s\n", sentence.toLocal8Bit().constData(),
                            QuarterClosing::closedText(*state).toLocal8Bit().constData(),
                            state->fingerprint.toLocal8Bit().constData());
            else
                std::printf("%s\n",
                            QString(sentence)
                                .replace(QLatin1String(" is closed for "), QLatin1String(" is reopened for "))
                                .toLocal8Bit()
                                .constData());
            std::fflush(stdout);
            return 0;
        },
        {QStringLiteral("usage: quorvel_System --close-quarter --year YEAR --quarter \"N Quarter\" "
                        "--office \"OFFICE NAME\" --user NAME [--ini PATH]"),
         QStringLiteral("   or: quorvel_System --reopen-quarter --year YEAR --quarter \"N Quarter\" "
                        "--office \"OFFICE NAME\" --user NAME --reason TEXT [--ini PATH]")});
}

} // namespace quorvel
