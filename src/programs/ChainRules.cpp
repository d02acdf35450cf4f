#include "ChainRules.h"

#include "DataConn.h"

namespace quorvel {

const QString ChainRules::kAllSuffix = QStringLiteral(" ORDER BY dev_progid");
const QString ChainRules::kOfficeSuffix = QStringLiteral(" where officeid = :value ORDER BY dev_progid");
const QString ChainRules::kTitleSuffix = QStringLiteral(" where title_dev ilike :value1 ORDER BY dev_progid");
const QString ChainRules::kOfficeTitleSuffix =
    QStringLiteral(" where officeid = :value and title_dev ilike :value1 ORDER BY dev_progid");

// A chain is carried when it has rows and none of them is completed, stamped
// this year or still open. Written as EXISTS / NOT EXISTS (NULL-safe, where
// NOT IN would let a single NULL chain id stop every chain), which the server
// runs as merge joins along the chain index in key order. The grouped form
// it replaces was estimated to keep one chain, and planned as a loop over
// every chain for every row: 10 s instead of 0.1 s at 40 000 rows.
const QString ChainRules::kRollOverSql = QStringLiteral(
    "INSERT INTO dev_prog(bud_year,type_dev,title_dev,specific_loc,mode_dev,num_benef,estimate_comp,"
    "remark_status,officeid,dis_status,devs_progid)\n"
    "SELECT h.bud_year,h.type_dev,h.title_dev,h.specific_loc,h.mode_dev,h.num_benef,h.estimate_comp,"
    "h.remark_status,h.officeid,h.dis_status,h.devs_progid FROM dev_prog h\n"
    "WHERE EXISTS (SELECT 1 FROM dev_prog c WHERE c.devs_progid = h.dev_progid)\n"
    " AND NOT EXISTS (SELECT 1 FROM dev_prog c WHERE c.devs_progid = h.dev_progid\n"
    "  AND (c.dis_status ILIKE 'completed' OR EXTRACT(year FROM now()) = EXTRACT(year FROM c.exclucive_years)\n"
    "   OR c.exclucive_years IS NULL))\n"
    "ORDER BY h.dev_progid");

// "Quorvel" in ASCII: one key of the program's own for the roll-over.
const qint64 ChainRules::kRollOverLock = 0x51756f7276656cLL;

bool ChainRules::buttonsShown(const QString& operationid)
{
    return operationid == QLatin1String("1");
}

bool ChainRules::selectorShown(const QString& operationid)
{
    return operationid == QLatin1String("1") || operationid == QLatin1String("2") ||
           operationid == QLatin1String("3");
}

ChainRules::RowAction ChainRules::rowAction(const QString& operationid, bool own)
{
    RowAction a;
    a.amountEnabled = operationid == QLatin1String("2") || operationid == QLatin1String("3");
    a.detailEnabled = own;
    a.fullControl = !own && operationid == QLatin1String("1");
    return a;
}

QString ChainRules::escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString ChainRules::titlePattern(const QString& typed)
{
    return escapeLike(typed) + QLatin1Char('%');
}

QString ChainRules::controlLevel(TDataCon& con, const QString& officeid)
{
    return con.exec(QStringLiteral("Select oper_res from offices where officeid = $1"), {officeid})
        .text(QStringLiteral("oper_res"));
}

qint64 ChainRules::implementingFlag(TDataCon& con, const QString& officeid)
{
    return con.exec(QStringLiteral("SELECT implementor_off FROM offices WHERE officeid = $1"), {officeid})
        .integer(QStringLiteral("implementor_off"));
}

QStringList ChainRules::implementingOffices(TDataCon& con)
{
    const DbResult r =
        con.exec(QStringLiteral("Select off_name from offices where implementor_off = 1 order by off_name"));
    QStringList names;
    names.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        names << r.text(i, QStringLiteral("off_name"));
    return names;
}

QString ChainRules::officeIdByName(TDataCon& con, const QString& name)
{
    return con
        .exec(QStringLiteral("Select officeid from offices where off_name ilike $1 order by officeid"),
              {name.trimmed()})
        .text(QStringLiteral("officeid"));
}

namespace {

// The row's chain id as stored now (the grid may show an older state), and
// the two chain checks. `lock` takes the chain's rows for the transaction.
ChainRules::DeleteRule chainCheck(TDataCon& con, qint64 key, bool lock, QString* version)
{
    const QString forUpdate = lock ? QStringLiteral(" FOR UPDATE") : QString();
    const DbResult row = con.exec(
        QStringLiteral("SELECT devs_progid, xmin::text AS row_version FROM dev_prog WHERE dev_progid = $1") +
            forUpdate,
        {key});
    if (row.isEmpty())
        return ChainRules::DeleteRule::Missing;
    if (version)
        *version = row.text(QStringLiteral("row_version"));
    // A row that never received a status has no chain: nothing to check.
    if (row.isNull(QStringLiteral("devs_progid")))
        return ChainRules::DeleteRule::Allowed;
    const qint64 chain = row.integer(QStringLiteral("devs_progid"));
    if (lock)
        con.exec(QStringLiteral("SELECT dev_progid FROM dev_prog WHERE devs_progid = $1 FOR UPDATE"),
                 {chain});
    if (!con.exec(
                QStringLiteral("SELECT dev_progid FROM dev_prog WHERE devs_progid = $1 and dis_status ilike "
                               "'completed'"),
                {chain})
             .isEmpty())
        return ChainRules::DeleteRule::Finished;
    if (!con.exec(QStringLiteral("SELECT dev_progid FROM dev_prog WHERE devs_progid = $1 and dev_progid > $2 "
                                 "ORDER BY dev_progid DESC"),
                  {chain, key})
             .isEmpty())
        return ChainRules::DeleteRule::LaterRows;
    return ChainRules::DeleteRule::Allowed;
}

} // namespace

ChainRules::DeleteRule ChainRules::checkDelete(TDataCon& con, qint64 key, QString* version)
{
    return chainCheck(con, key, false, version);
}

ChainRules::DeleteRule ChainRules::deleteRow(TDataCon& con, qint64 key, const QString& version)
{
    DeleteRule rule = DeleteRule::Missing;
    con.transaction([&] {
        QString current;
        rule = chainCheck(con, key, true, &current);
        if (rule == DeleteRule::Missing)
            return;
        if (!version.isEmpty() && current != version) {
            rule = DeleteRule::Changed;
            return;
        }
        if (rule != DeleteRule::Allowed)
            return;
        if (con.exec(QStringLiteral("Delete FROM dev_prog WHERE dev_progid = $1"), {key}).affectedRows() == 0)
            rule = DeleteRule::Missing;
    });
    return rule;
}

QList<QPair<QString, QString>> ChainRules::storedFields(TDataCon& con, qint64 key, QString* version)
{
    static const QStringList columns = {QStringLiteral("bud_year"),        QStringLiteral("type_dev"),
                                        QStringLiteral("title_dev"),       QStringLiteral("specific_loc"),
                                        QStringLiteral("officeid"),        QStringLiteral("mode_dev"),
                                        QStringLiteral("num_benef"),       QStringLiteral("implement_period"),
                                        QStringLiteral("dis_status"),      QStringLiteral("estimate_comp"),
                                        QStringLiteral("remark_status"),   QStringLiteral("appropriation"),
                                        QStringLiteral("obligation"),      QStringLiteral("disbursement"),
                                        QStringLiteral("exclucive_years"), QStringLiteral("encode_dates")};
    const DbResult r =
        con.exec(QStringLiteral(
                     "SELECT bud_year, type_dev, title_dev, specific_loc, "
                     "coalesce((SELECT off_name FROM offices o WHERE o.officeid = d.officeid), "
                     "d.officeid::text) AS officeid, mode_dev, num_benef, implement_period, dis_status, "
                     "estimate_comp::date::text AS estimate_comp, remark_status, appropriation, obligation, "
                     "disbursement, exclucive_years::date::text AS exclucive_years, "
                     "to_char(encode_dates, 'YYYY-MM-DD\"T\"HH24:MI:SS') AS encode_dates, "
                     "d.xmin::text AS row_version FROM dev_prog d WHERE dev_progid = $1"),
                 {key});
    QList<QPair<QString, QString>> fields;
    if (version)
        version->clear();
    if (r.isEmpty())
        return fields;
    if (version)
        *version = r.text(QStringLiteral("row_version"));
    for (const QString& c : columns)
        fields.append({c, r.text(c)});
    return fields;
}

int ChainRules::rollOver(TDataCon& con)
{
    int added = 0;
    // The server copies the rows (under the same lock as kRollOverLock),
    // since a person's own rights may not add programs.
    con.transaction([&] {
        added = static_cast<int>(
            con.exec(QStringLiteral("SELECT quorvel_roll_over() AS added")).integer(QStringLiteral("added")));
    });
    return added;
}

} // namespace quorvel
