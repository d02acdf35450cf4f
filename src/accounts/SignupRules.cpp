#include "SignupRules.h"

#include "DataConn.h"
#include "Errors.h"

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
    return DataCon->exec(QStringLiteral("SELECT quorvel_name_taken($1) AS taken"), {typed})
               .text(QStringLiteral("taken")) != QLatin1String("t");
}

bool SignupRules::complete(const SignupInput& in, bool officePicked)
{
    return !in.end_fname.isEmpty() && !in.end_lname.isEmpty() && !in.usernames.isEmpty() &&
           !in.passwords.isEmpty() && !in.email_address.isEmpty() && officePicked;
}

void SignupRules::insertAccount(const SignupInput& in, const QString& officeid)
{
    const QString verifier = DataCon->passwordVerifier(in.passwords, in.usernames);
    try {
        DataCon->transaction([&] {
            DataCon->exec(QStringLiteral("SELECT quorvel_sign_up($1, $2, $3, $4, $5, $6, $7)"),
                          {in.end_fname, in.end_lname, in.usernames, verifier, in.designation,
                           officeid.isEmpty() ? QVariant() : QVariant(officeid), in.email_address});
        });
    } catch (const DbError& e) {
        // Someone took the name (in any letter case) since it was checked.
        if (e.sqlState() == QLatin1String("23505") &&
            e.text().contains(QLatin1String("end_user_usernames_lower_key")))
            throw QuorvelError(kNameTakenText);
        throw;
    }
}

} // namespace quorvel
