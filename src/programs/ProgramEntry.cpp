#include "ProgramEntry.h"

#include "DataConn.h"
#include "Errors.h"

namespace quorvel {

QStringList ProgramEntry::implementingOffices()
{
    const DbResult r = DataCon->exec(
        QStringLiteral("Select off_name from offices where implementor_off = 1 order by off_name"));
    QStringList names;
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.text(i, QStringLiteral("off_name"));
    return names;
}

ProgramEntryRow ProgramEntry::load(qint64 ids)
{
    const DbResult r = DataCon->exec(
        QStringLiteral(
            "SELECT bud_year,type_dev,title_dev,specific_loc,mode_dev,dev_prog.officeid,num_benef,off_name,"
            "dev_prog.xmin::text as row_version,devs_progid from dev_prog INNER JOIN offices on "
            "dev_prog.officeid = "
            "offices.officeid WHERE dev_progid = $1"),
        {ids});
    ProgramEntryRow row;
    if (r.isEmpty())
        return row;
    row.found = true;
    row.officeid = r.integer(QStringLiteral("officeid"));
    row.bud_year = r.text(QStringLiteral("bud_year"));
    row.type_dev = r.text(QStringLiteral("type_dev"));
    row.title_dev = r.text(QStringLiteral("title_dev"));
    row.specific_loc = r.text(QStringLiteral("specific_loc"));
    row.mode_dev = r.text(QStringLiteral("mode_dev"));
    row.num_benef = r.text(QStringLiteral("num_benef"));
    row.off_name = r.text(QStringLiteral("off_name"));
    row.version = r.text(QStringLiteral("row_version"));
    row.chain = r.text(QStringLiteral("devs_progid"));
    return row;
}

qint64 ProgramEntry::officeIdOf(const QString& name)
{
    return DataCon
        ->exec(QStringLiteral("Select officeid from offices where off_name ilike $1 order by officeid"),
               {name})
        .integer(QStringLiteral("officeid"));
}

bool ProgramEntry::complete(const ProgramEntryInput& in)
{
    return !in.bud_year.isEmpty() && !in.title_dev.isEmpty() && !in.specific_loc.isEmpty() &&
           !in.type_dev.isEmpty() && in.officeChosen && !in.num_benef.isEmpty();
}

const QString ProgramEntry::kOfficeGoneText =
    QStringLiteral("The chosen office no longer exists. Please choose another office.");

SaveOutcome ProgramEntry::save(const QString& status, qint64 ids, const ProgramEntryInput& in,
                               const QString& version)
{
    const QString title = in.title_dev.trimmed();
    if (status != QLatin1String("save") && status != QLatin1String("edit"))
        return SaveOutcome::Saved;
    SaveOutcome outcome = SaveOutcome::Saved;
    DataCon->transaction([&] {
        outcome = SaveOutcome::Saved;
        // The office stays until this row is in: its delete waits for us and
        // then sees the row, or went first and we refuse.
        if (DataCon
                ->exec(QStringLiteral("SELECT officeid FROM offices WHERE officeid = $1 FOR SHARE"),
                       {in.off_id})
                .isEmpty())
            throw QuorvelError(kOfficeGoneText);
        if (status == QLatin1String("save")) {
            DataCon->exec(QStringLiteral("Insert into dev_prog(bud_year,type_dev,title_dev,specific_loc,"
                                         "officeid,num_benef) values($1,$2,$3,$4,$5,$6)"),
                          {in.bud_year, in.type_dev, title, in.specific_loc, in.off_id, in.num_benef});
            return;
        }
        const int written =
            DataCon
                ->exec(QStringLiteral(
                           "Update dev_prog set bud_year = $1,type_dev = $2,title_dev = $3,specific_loc = $4,"
                           "officeid = $5,num_benef = $6 where dev_progid = $7 and ($8::text is null or "
                           "xmin::text = $8)"),
                       {in.bud_year, in.type_dev, title, in.specific_loc, in.off_id, in.num_benef, ids,
                        version.isEmpty() ? QVariant() : QVariant(version)})
                .affectedRows();
        if (written == 0)
            outcome = rowOutcome(*DataCon, QStringLiteral("dev_prog"), QStringLiteral("dev_progid"), ids);
    });
    return outcome;
}

FieldChanges ProgramEntry::changes(const ProgramEntryRow& base, const ProgramEntryRow& now,
                                   const ProgramEntryInput& mine)
{
    FieldChanges c;
    c.add(QStringLiteral("bud_year"), base.bud_year, now.bud_year, mine.bud_year);
    c.add(QStringLiteral("type_dev"), base.type_dev, now.type_dev, mine.type_dev);
    c.add(QStringLiteral("title_dev"), base.title_dev, now.title_dev, mine.title_dev.trimmed());
    c.add(QStringLiteral("specific_loc"), base.specific_loc, now.specific_loc, mine.specific_loc);
    c.add(QStringLiteral("num_benef"), base.num_benef, now.num_benef, mine.num_benef);
    c.add(QStringLiteral("officeid"), QString::number(base.officeid), QString::number(now.officeid),
          QString::number(mine.off_id));
    return c;
}

ProgramEntryInput ProgramEntry::kept(const FieldChanges& changes, const ProgramEntryInput& mine)
{
    ProgramEntryInput in = mine;
    in.bud_year = changes.kept(QStringLiteral("bud_year"));
    in.type_dev = changes.kept(QStringLiteral("type_dev"));
    in.title_dev = changes.kept(QStringLiteral("title_dev"));
    in.specific_loc = changes.kept(QStringLiteral("specific_loc"));
    in.num_benef = changes.kept(QStringLiteral("num_benef"));
    in.off_id = changes.kept(QStringLiteral("officeid")).toLongLong();
    in.officeChosen = true;
    return in;
}

} // namespace quorvel
