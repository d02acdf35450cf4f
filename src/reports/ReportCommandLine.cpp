#include "ReportCommandLine.h"

#include "ConsoleProgress.h"
#include "DataConn.h"
#include "Dep20Report.h"
#include "Errors.h"
#include "QuarterClosing.h"
#include "Report20Rules.h"
#include "ReportPdf.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

class UsageError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

void printErr(const QString& text)
{
    std::fprintf(stderr, "quorvel_System: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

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
    parser.addOptions({pdf, year, quarter, office, ini});

    try {
        if (!parser.parse(arguments))
            throw UsageError(parser.errorText());
        if (!parser.positionalArguments().isEmpty())
            throw UsageError(
                QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));
        for (const QCommandLineOption* o : {&pdf, &year, &quarter, &office})
            if (!parser.isSet(*o) || parser.value(*o).isEmpty())
                throw UsageError(QStringLiteral("Missing --%1.").arg(o->names().first()));

        const QString fileName = parser.value(pdf);
        const QString yearText = parser.value(year);
        // Anchored at the very end: "$" alone would let a final line break through.
        static const QRegularExpression fourDigits(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
        if (!fourDigits.match(yearText).hasMatch() || yearText.toInt() < 1)
            throw UsageError(QStringLiteral("The year \"%1\" is not a four-digit year.").arg(yearText));
        const QString quarterText = parser.value(quarter);
        const QString caption = Report20Rules::quarterCaption(quarterText, yearText);
        if (caption.isEmpty())
            throw UsageError(QStringLiteral("The quarter \"%1\" is not one of \"%2\".")
                                 .arg(quarterText, Report20Rules::quarters().join(QStringLiteral("\", \""))));

        TDataCon dataCon;
        TDataCon* const previous = DataCon;
        DataCon = &dataCon;
        struct Restore
        {
            TDataCon* previous;
            ~Restore() { DataCon = previous; }
        } restore{previous};

        dataCon.setReconnectNotice([](bool reconnecting) {
            if (reconnecting)
                printErr(QStringLiteral("Reconnecting to the database…"));
        });
        dataCon.connectFromSettings(parser.value(ini));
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
        if (QuarterClosing::prove(dataCon, closedChoice, dataCon.Dep20ReportQuery->result(), &closedState) ==
            QuarterClosing::Proof::Differs)
            printErr(QuarterClosing::differsText(closedChoice, *closedState));
        Dep20Report().ppLabel3 = caption;
        const auto document = Dep20Report().PrintToDevices();
        ConsoleProgress progress(QStringLiteral("Writing…"));
        if (!writeReportPdf(*document, fileName, std::ref(progress)))
            throw QuorvelError(QStringLiteral("Cancelled; \"%1\" was not written.").arg(fileName));
        std::printf("Wrote %d page(s), %d row(s) to %s\n", document->pageCount(), document->rowCount(),
                    fileName.toLocal8Bit().constData());
        return 0;
    } catch (const UsageError& e) {
        printErr(e.text());
        printErr(QStringLiteral("usage: quorvel_System --report-pdf FILE --year YEAR --quarter \"N Quarter\" "
                                "--office \"OFFICE NAME\" [--ini PATH]"));
        return 2;
    } catch (const QuorvelError& e) {
        printErr(e.text());
    } catch (const std::exception& e) {
        printErr(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace quorvel
