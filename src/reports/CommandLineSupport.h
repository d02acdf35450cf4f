#pragma once

#include "DataConn.h"
#include "Errors.h"
#include "PersonLogin.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QCommandLineOption;
class QCommandLineParser;

namespace quorvel::cli {

// A command line that cannot be followed: printed with the usage, exit code 2.
class UsageError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// "quorvel_System: <text>" on stderr.
void printError(const QString& text);

// Runs a command's body and gives its exit code: a UsageError is printed
// with the `usage` lines (2), any other error with its text (1).
int run(const std::function<int()>& body, const QStringList& usage);

// Parses `arguments`; a parse error, a stray positional argument, or one of
// `required` missing or empty throws UsageError naming it.
void parse(QCommandLineParser& parser, const QStringList& arguments,
           std::initializer_list<const QCommandLineOption*> required = {});

// Throws UsageError unless `year` is four digits.
void checkYear(const QString& year);
// Throws UsageError unless `quarter` is one of "1 Quarter" … "4 Quarter".
void checkQuarter(const QString& quarter);

// The password of the person a command acts as: QUORVEL_PASSWORD when set,
// else one line of standard input (not echoed on a terminal).
QString personPassword();

// The command's own connection from the settings file, standing in as
// DataCon for its lifetime; a bridged loss is told on stderr. With a user
// name the command acts as that person: signed in under their own login
// (password from personPassword()), which must be activated and confirmed.
class Connection final
{
public:
    explicit Connection(const QString& iniPath, const QString& user = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    TDataCon& data() { return m_data; }
    const PersonAccount& account() const { return m_account; }

private:
    TDataCon m_data;
    TDataCon* m_previous;
    PersonAccount m_account;
};

} // namespace quorvel::cli
