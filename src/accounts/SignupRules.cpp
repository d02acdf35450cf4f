#include "SignupRules.h"

#include "DataConn.h"
#include "Errors.h"
#include "GeneratePassword.h"
#include "Passwords.h"

namespace quorvel {

QStringList SignupRules::officeNames()
{
    const DbResult r =
        DataCon->exec(QStringLiteral("Select upper(off_name) as off_name from offices Order by off_name"));
    QStringList names;
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.text(i, QStringLiteral("off_name"));
    return names;
}

QString SignupRules::officeIdOf(const QString& listText)
{
    const DbResult r = DataCon->exec(
        QStringLiteral("Select officeid from offices where off_name ilike $1 order by officeid"),
        {listText.trimmed()});
    return r.text(QStringLiteral("officeid"));
}

const QString SignupRules::kNameTakenText = QStringLiteral("This user name is already taken.");

bool SignupRules::userNameAvailable(const QString& typed)
{
    // The name matches itself only: %, _ and backslash are escaped.
    QString pattern;
    pattern.reserve(typed.size() + 8);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return DataCon
        ->exec(QStringLiteral("Select end_userid from end_user where usernames ilike $1"), {pattern})
        .isEmpty();
}

bool SignupRules::complete(const SignupInput& in, bool officePicked)
{
    return !in.end_fname.isEmpty() && !in.end_lname.isEmpty() && !in.usernames.isEmpty() &&
           !in.passwords.isEmpty() && !in.email_address.isEmpty() && officePicked;
}

QString SignupRules::newActivationCode()
{
    return QString::number(RandomCode(5));
}

void SignupRules::insertAccount(const SignupInput& in, const QString& officeid, const QString& email_code)
{
    // Hash first: it takes a moment and needs no transaction.
    const QString hash = hashPassword(in.passwords);
    try {
        DataCon->transaction([&] {
            DataCon->exec(
                QStringLiteral("Insert into end_user(end_fname,end_lname,usernames,passwords,designation,"
                               "officeid,email_address,email_code) values($1,$2,$3,$4,$5,$6,$7,$8)"),
                {in.end_fname, in.end_lname, in.usernames, hash, in.designation, officeid, in.email_address,
                 email_code});
        });
    } catch (const DbError& e) {
        // Someone took the name (in any letter case) since it was checked.
        if (e.sqlState() == QLatin1String("23505") &&
            e.text().contains(QLatin1String("end_user_usernames_lower_key")))
            throw QuorvelError(kNameTakenText);
        throw;
    }
}

QString SignupRules::activationBody(const QString& usernames, const QString& email_code)
{
    return QStringLiteral("This is your activation code for <") + usernames +
           QStringLiteral("> account : [ ") + email_code + QStringLiteral(" ]");
}

} // namespace quorvel
