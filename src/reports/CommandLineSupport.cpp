#include "CommandLineSupport.h"

#include "QuarterLock.h"
#include "Report20Rules.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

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

QString personPassword()
{
    if (qEnvironmentVariableIsSet("QUORVEL_PASSWORD"))
        return QString::fromLocal8Bit(qgetenv("QUORVEL_PASSWORD"));
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

Connection::Connection(const QString& iniPath, const QString& user) : m_previous(DataCon)
{
    DataCon = &m_data;
    m_data.setReconnectNotice([](bool reconnecting) {
        if (reconnecting)
            printError(QStringLiteral("Reconnecting to the database…"));
    });
    try {
        const QString password = user.isEmpty() ? QString() : personPassword();
        m_data.connectFromSettings(iniPath);
        if (user.isEmpty())
            return;
        switch (PersonLogin::signIn(m_data, user, password)) {
        case PersonLogin::Result::Wrong:
            throw QuorvelError(QStringLiteral("The user name or password is not correct."));
        case PersonLogin::Result::Suspended:
            throw QuorvelError(QStringLiteral("The account \"%1\" is suspended.").arg(user));
        case PersonLogin::Result::SignedIn:
            break;
        }
        const std::optional<PersonAccount> account = PersonLogin::whoAmI(m_data);
        if (!account || account->activate_status != 1)
            throw QuorvelError(QStringLiteral("The account \"%1\" is not activated.").arg(user));
        if (account->account_state != QLatin1String("confirmed"))
            throw QuorvelError(QStringLiteral("The account \"%1\" is not confirmed yet.").arg(user));
        m_account = *account;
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
