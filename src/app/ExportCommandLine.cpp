#include "ExportCommandLine.h"

#include "CommandLineSupport.h"
#include "ConsoleProgress.h"
#include "DataConn.h"
#include "Errors.h"
#include "ProgramListExport.h"
#include "Report20Rules.h"
#include "ReportExport.h"
#include "TableExport.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <cstdio>
#include <optional>

namespace quorvel {

int ExportCommandLine::run(const QStringList& arguments, const QString& defaultIni)
{
    QCommandLineParser parser;
    const QCommandLineOption reportFile(QStringLiteral("export"), QStringLiteral("Report rows to FILE."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption listFile(QStringLiteral("export-list"), QStringLiteral("Program list to FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Year."), QStringLiteral("YEAR"));
    const QCommandLineOption quarter(QStringLiteral("quarter"), QStringLiteral("Quarter."),
                                     QStringLiteral("QUARTER"));
    const QCommandLineOption office(QStringLiteral("office"), QStringLiteral("Office name."),
                                    QStringLiteral("OFFICE"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Every office (with --export-list)."));
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file."),
                                 QStringLiteral("PATH"), defaultIni);
    const QCommandLineOption user(
        QStringLiteral("user"),
        QStringLiteral("Act as this user (password from QUORVEL_PASSWORD or standard input)."),
        QStringLiteral("NAME"));
    parser.addOptions({reportFile, listFile, year, quarter, office, all, user, ini});

    return cli::run(
        [&] {
            cli::parse(parser, arguments, {&user});
            const bool list = parser.isSet(listFile);
            if (list == parser.isSet(reportFile))
                throw cli::UsageError(QStringLiteral("Give either --export or --export-list."));
            const QString fileName = parser.value(list ? listFile : reportFile);
            if (fileName.isEmpty())
                throw cli::UsageError(QStringLiteral("Missing the file name."));
            try {
                exportFormatFor(fileName); // .xlsx or .csv, before anything else happens
            } catch (const ExportWriteError& e) {
                throw cli::UsageError(e.text());
            }

            QString yearText;
            QString quarterText;
            if (list) {
                for (const QCommandLineOption* o : {&year, &quarter})
                    if (parser.isSet(*o))
                        throw cli::UsageError(
                            QStringLiteral("--%1 belongs to --export.").arg(o->names().first()));
                if (parser.isSet(all) == (parser.isSet(office) && !parser.value(office).isEmpty()))
                    throw cli::UsageError(QStringLiteral("Give either --office or --all."));
            } else {
                if (parser.isSet(all))
                    throw cli::UsageError(QStringLiteral("--all belongs to --export-list."));
                for (const QCommandLineOption* o : {&year, &quarter, &office})
                    if (!parser.isSet(*o) || parser.value(*o).isEmpty())
                        throw cli::UsageError(QStringLiteral("Missing --%1.").arg(o->names().first()));
                yearText = parser.value(year);
                cli::checkYear(yearText);
                quarterText = parser.value(quarter);
                cli::checkQuarter(quarterText);
            }

            cli::Connection connection(parser.value(ini), parser.value(user));
            TDataCon& dataCon = connection.data();
            std::optional<QString> officeid;
            QString officeName;
            if (!parser.isSet(all)) {
                officeid = Report20Rules::officeIdFor(parser.value(office));
                if (!officeid)
                    throw QuorvelError(
                        QStringLiteral("No office is named \"%1\".").arg(parser.value(office)));
                officeName = ProgramListExport::officeName(dataCon, *officeid);
            }
            const QVector<std::pair<QString, QString>> about = {
                {QStringLiteral("Exported by"),
                 connection.account().usernames + QStringLiteral(" (command line)")},
                {QStringLiteral("Exported at"),
                 QDateTime::currentDateTime()
                     .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                     .toString(Qt::ISODate)}};

            DbResult rows;
            std::unique_ptr<ExportRows> holder;
            ExportTable table;
            if (list) {
                rows = ProgramListExport::load(dataCon, officeid.value_or(QString()));
                table = ProgramListExport::table(rows, holder, officeName, {}, about);
            } else {
                Report20Rules::setYearParam(yearText);
                Report20Rules::setQuarterParam(quarterText);
                Report20Rules::setOfficeParam(*officeid);
                rows = ReportExport::load(dataCon, dataCon.Dep20ReportQuery->params());
                table = ReportExport::table(rows, holder, officeName, yearText, quarterText, about);
            }

            bool written = false;
            {
                ConsoleProgress progress(QStringLiteral("Exporting…"));
                written = writeExport(table, fileName, std::ref(progress));
            }
            if (!written)
                throw QuorvelError(QStringLiteral("Cancelled; \"%1\" was not written.").arg(fileName));
            std::printf("Wrote %d row(s) to %s\n", rows.rowCount(), fileName.toLocal8Bit().constData());
            return 0;
        },
        {QStringLiteral(
             "usage: quorvel_System --export FILE.xlsx|FILE.csv --year YEAR --quarter \"N Quarter\" "
             "--office \"OFFICE NAME\" --user NAME [--ini PATH]"),
         QStringLiteral(
             "   or: quorvel_System --export-list FILE.xlsx|FILE.csv --office \"OFFICE NAME\"|--all "
             "--user NAME [--ini PATH]")});
}

} // namespace quorvel
