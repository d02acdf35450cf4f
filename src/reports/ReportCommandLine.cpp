#include "ReportCommandLine.h"

#include "CommandLineSupport.h"
#include "ConsoleProgress.h"
#include "DataConn.h"
#include "Dep20Report.h"
#include "Errors.h"
#include "QuarterClosing.h"
#include "Report20Rules.h"
#include "ReportPdf.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

namespace quorvel {

bool ReportCommandLine::requested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--report-pdf") == 0 || std::strncmp(argv[i], "--report-pdf=", 13) == 0)
            return true;
    return false;
}

int ReportCommandLine::run(const QStringList& arguments, const QString& defaultIni)
{
    QCommandLineParser parser;
    const QCommandLineOption pdf(QStringLiteral("report-pdf"), QStringLiteral("PDF file to write."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Year, e.g. 2024."),
                                  QStringLiteral("YEAR"));
    const QCommandLineOption quarter(QStringLiteral("quarter"),
                                     QStringLiteral("\"1 Quarter\" ... \"4 Quarter\"."),
                                     QStringLiteral("QUARTER"));
    const QCommandLineOption office(QStringLiteral("office"), QStringLiteral("Implementing office name."),
                                    QStringLiteral("OFFICE"));
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file."),
                                 QStringLiteral("PATH"), defaultIni);
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Act as this user (password from QUORVEL_PASSWORD or standard input)."),
                                  QStringLiteral("NAME"));
    parser.addOptions({pdf, year, quarter, office, user, ini});

    return cli::run(
        [&] {
            cli::parse(parser, arguments, {&pdf, &year, &quarter, &office, &user});
            const QString fileName = parser.value(pdf);
            const QString yearText = parser.value(year);
            cli::checkYear(yearText);
            const QString quarterText = parser.value(quarter);
            cli::checkQuarter(quarterText);
            const QString caption = Report20Rules::quarterCaption(quarterText, yearText);

            cli::Connection connection(parser.value(ini), parser.value(user));
            TDataCon& dataCon = connection.data();
            const std::optional<QString> officeid = Report20Rules::officeIdFor(parser.value(office));
            if (!officeid)
                throw QuorvelError(QStringLiteral("No office is named \"%1\".").arg(parser.value(office)));

            Report20Rules::setYearParam(yearText);
            Report20Rules::setQuarterParam(quarterText);
            Report20Rules::setOfficeParam(*officeid);
            Report20Rules::openReportQuery();
            // A closed quarter whose rows were changed around the program still
            // prints what is stored, but says so.
            const QuarterChoice closedChoice{yearText.toInt(), quarterText, officeid->toLongLong()};
            std::optional<QuarterClosingState> closedState;
            if (QuarterClosing::prove(dataCon, closedChoice, dataCon.Dep20ReportQuery->result(),
                                      &closedState) == QuarterClosing::Proof::Differs)
                cli::printError(QuarterClosing::differsText(closedChoice, *closedState));
            Dep20Report().ppLabel3 = caption;
            const auto document = Dep20Report().PrintToDevices();
            ConsoleProgress progress(QStringLiteral("Writing…"));
            if (!writeReportPdf(*document, fileName, std::ref(progress)))
                throw QuorvelError(QStringLiteral("Cancelled; \"%1\" was not written.").arg(fileName));
            std::printf("Wrote %d page(s), %d row(s) to %s\n", document->pageCount(), document->rowCount(),
                        fileName.toLocal8Bit().constData());
            return 0;
        },
        {QStringLiteral("usage: quorvel_System --report-pdf FILE --year YEAR --quarter \"N Quarter\" "
                        "--office \"OFFICE NAME\" --user NAME [--ini PATH]")});
}

} // namespace quorvel
