#include "CommandLineSupport.h"

#include "QuarterLock.h"
#include "Report20Rules.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>

namespace quorvel::cli {

void printError(const QString& text)
{
    std::fprintf(stderr, "quorvel_System: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int run(const std::function<int()>& body, const QStringList& usage)
{
    try {
        return body();
    } catch (const UsageError& e) {
        printError(e.text());
        for (const QString& line : usage)
            printError(line);
        return 2;
    } catch (const DbError& e) {
        // A closed quarter's refusal reads as its sentence alone.
        printError(QuarterLock::isClosedError(e) ? QuarterLock::closedText(e) : e.text());
    } catch (const QuorvelError& e) {
        printError(e.text());
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

void parse(QCommandLineParser& parser, const QStringList& arguments,
           std::initializer_list<const QCommandLineOption*> required)
{
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(
            QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));
    for (const QCommandLineOption* o : required)
        if (!parser.isSet(*o) || parser.value(*o).isEmpty())
            throw UsageError(QStringLiteral("Missing --%1.").arg(o->names().first()));
}

void checkYear(const QString& year)
{
    // Anchored at the very end: "$" alone would let a final line break through.
    static const QRegularExpression fourDigits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    if (!fourDigits.match(year).hasMatch() || year.toInt() < 1)
        throw UsageError(QStringLiteral("The year \"%1\" is not a four-digit year.").arg(year));
}

void checkQuarter(const QString& quarter)
{
    if (!Report20Rules::quarters().contains(quarter))
        throw UsageError(QStringLiteral("The quarter \"%1\" is not one of \"%2\".")
                             .arg(quarter, Report20Rules::quarters().join(QStringLiteral("\", \""))));
}

Connection::Connection(const QString& iniPath) : m_previous(DataCon)
{
    DataCon = &m_data;
    m_data.setReconnectNotice([](bool reconnecting) {
        if (reconnecting)
            printError(QStringLiteral("Reconnecting to the database…"));
    });
    try {
        m_data.connectFromSettings(iniPath);
    } catch (...) {
        DataCon = m_previous;
        throw;
    }
}

Connection::~Connection()
{
    DataCon = m_previous;
}

} // namespace quorvel::cli
