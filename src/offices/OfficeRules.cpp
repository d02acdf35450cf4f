#include "OfficeRules.h"

#include "DataConn.h"

#include <QVariantList>

namespace quorvel {

const QStringList OfficeRules::kTextColumns = {QStringLiteral("off_name"),    QStringLiteral("off_short"),
                                               QStringLiteral("off_address"), QStringLiteral("off_contact"),
                                               QStringLiteral("head_fname"),  QStringLiteral("head_mname"),
                                               QStringLiteral("head_lname"),  QStringLiteral("head_ext"),
                                               QStringLiteral("positions"),   QStringLiteral("sig_display")};

const QStringList OfficeRules::kLevels = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("3"), QStringLiteral("4")};

QString OfficeRules::searchPattern(const QString& typed)
{
    QString escaped;
    escaped.reserve(typed.size() + 8);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + escaped + QLatin1Char('%');
}

std::optional<OfficeRecord> OfficeRules::read(TDataCon& con, const QString& id_off)
{
    const DbResult r = con.exec(
        QStringLiteral(
            "SELECT off_name,off_short,off_address,off_contact,head_fname,head_mname,head_lname,"
            "head_ext,positions,sig_display,oper_res,implementor_off,xmin::text as row_version FROM offices "
            "where officeid = $1"),
        {id_off});
    if (r.isEmpty())
        return std::nullopt;
    OfficeRecord o;
    for (const QString& c : kTextColumns)
        o.texts << r.text(c);
    const QString level = r.text(QStringLiteral("oper_res"));
    o.level = kLevels.contains(level) ? level : QString();
    o.implementor = r.integer(QStringLiteral("implementor_off")) == 1;
    o.version = r.text(QStringLiteral("row_version"));
    return o;
}

namespace {

QVariantList values(const OfficeRecord& o)
{
    QVariantList v;
    for (int i = 0; i < OfficeRules::kTextColumns.size(); ++i)
        v << (i < o.texts.size() ? o.texts[i] : QString());
    v << o.level << (o.implementor ? QStringLiteral("1") : QStringLiteral("0"));
    return v;
}

} // namespace

void OfficeRules::insert(TDataCon& con, const OfficeRecord& office)
{
    con.exec(
        QStringLiteral("Insert into offices(off_name,off_short,off_address,off_contact,head_fname,head_mname,"
                       "head_lname,head_ext,positions,sig_display,oper_res,implementor_off) "
                       "values($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12)"),
        values(office));
}

SaveOutcome OfficeRules::update(TDataCon& con, const QString& id_off, const OfficeRecord& office)
{
    QVariantList v = values(office);
    v << id_off << (office.version.isEmpty() ? QVariant() : QVariant(office.version));
    const int written =
        con.exec(QStringLiteral("Update offices set off_name = $1,off_short = $2,off_address = $3,"
                                "off_contact = $4,head_fname = $5,head_mname = $6,head_lname = $7,"
                                "head_ext = $8,positions = $9,sig_display = $10,oper_res = $11,"
                                "implementor_off = $12 where officeid = $13 and "
                                "($14::text is null or xmin::text = $14)"),
                 v)
            .affectedRows();
    return written > 0 ? SaveOutcome::Saved
                       : rowOutcome(con, QStringLiteral("offices"), QStringLiteral("officeid"), id_off);
}

FieldChanges OfficeRules::changes(const OfficeRecord& base, const OfficeRecord& now, const OfficeRecord& mine)
{
    FieldChanges c;
    for (int i = 0; i < kTextColumns.size(); ++i)
        c.add(kTextColumns[i], base.texts.value(i), now.texts.value(i), mine.texts.value(i));
    c.add(QStringLiteral("oper_res"), base.level, now.level, mine.level);
    const auto flag = [](const OfficeRecord& o) {
        return o.implementor ? QStringLiteral("1") : QStringLiteral("0");
    };
    c.add(QStringLiteral("implementor_off"), flag(base), flag(now), flag(mine));
    return c;
}

OfficeRecord OfficeRules::kept(const FieldChanges& changes)
{
    OfficeRecord o;
    for (const QString& column : kTextColumns)
        o.texts << changes.kept(column);
    o.level = changes.kept(QStringLiteral("oper_res"));
    o.implementor = changes.kept(QStringLiteral("implementor_off")) == QLatin1String("1");
    return o;
}

namespace {
// What stands in the way of deleting an office; Deleted when nothing does.
// With a `version`, an office no longer in that version is Changed.
OfficeRules::DeleteResult deleteBlocker(TDataCon& con, const QString& id_off, const char* lock,
                                        const QString& version)
{
    const DbResult row =
        con.exec(QStringLiteral("SELECT officeid, xmin::text AS row_version FROM offices WHERE officeid = $1") +
                     QLatin1String(lock),
                 {id_off});
    if (row.isEmpty())
        return OfficeRules::DeleteResult::Missing;
    if (!version.isEmpty() && row.text(QStringLiteral("row_version")) != version)
        return OfficeRules::DeleteResult::Changed;
    if (!con.exec(QStringLiteral("SELECT 1 FROM end_user WHERE officeid = $1 LIMIT 1"), {id_off}).isEmpty())
        return OfficeRules::DeleteResult::HasAccounts;
    if (!con.exec(QStringLiteral("SELECT 1 FROM dev_prog WHERE officeid = $1 LIMIT 1"), {id_off}).isEmpty())
        return OfficeRules::DeleteResult::HasPrograms;
    return OfficeRules::DeleteResult::Deleted;
}
} // namespace

OfficeRules::DeleteResult OfficeRules::checkRemove(TDataCon& con, const QString& id_off)
{
    return deleteBlocker(con, id_off, "", {});
}

OfficeRules::DeleteResult OfficeRules::remove(TDataCon& con, const QString& id_off, const QString& version)
{
    DeleteResult result = DeleteResult::Missing;
    con.transaction([&] {
        // The office row stays locked until the end, so an edit of it waits.
        result = deleteBlocker(con, id_off, " FOR UPDATE", version);
        if (result == DeleteResult::Deleted)
            con.exec(QStringLiteral("DELETE FROM offices WHERE officeid = $1"), {id_off});
    });
    return result;
}

} // namespace quorvel
