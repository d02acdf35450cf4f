#include "StatusSave.h"

#include "AmountText.h"
#include "DataConn.h"

#include <QRegularExpression>

namespace quorvel {

StatusSave::Months StatusSave::monthList()
{
    const DbResult r = DataCon->exec(
        QStringLiteral("SELECT to_char(generate_series(concat(to_char(now(), 'yyyy'),'-01-01')::date, "
                       "concat(to_char(now(), 'yyyy'),'-12-01')::date, '1 Month'), 'Mon') as results, "
                       "to_char(now(), 'yyyy') as results1"));
    Months m;
    m.years = r.text(QStringLiteral("results1"));
    for (int i = 0; i < r.rowCount(); ++i)
        m.months << r.text(i, QStringLiteral("results"));
    return m;
}

StatusRow StatusSave::loadRow(const QString& ids, bool withAmounts)
{
    QString sql = QStringLiteral(
        "Select num_benef,implement_period,estimate_comp,remark_status,dis_status,mode_dev,exclucive_years");
    if (withAmounts)
        sql += QStringLiteral(",appropriation,obligation,disbursement");
    // The month and year are read as numbers so no date style of the server matters.
    sql += QStringLiteral(",EXTRACT(month from estimate_comp)::int as est_month,"
                          "to_char(estimate_comp, 'yyyy') as est_year,xmin::text as row_version,devs_progid "
                          "from dev_prog where dev_progid = $1");
    const DbResult r = DataCon->exec(sql, {ids});
    StatusRow row;
    if (r.isEmpty())
        return row;
    row.found = true;
    row.num_benef = r.text(QStringLiteral("num_benef"));
    row.implement_period = r.text(QStringLiteral("implement_period"));
    row.remark_status = r.text(QStringLiteral("remark_status"));
    row.dis_status = r.text(QStringLiteral("dis_status"));
    row.mode_dev = r.text(QStringLiteral("mode_dev"));
    row.exclucive_years = r.text(QStringLiteral("exclucive_years"));
    row.estimateMonth = static_cast<int>(r.integer(QStringLiteral("est_month")));
    row.estimateYear = r.text(QStringLiteral("est_year"));
    row.version = r.text(QStringLiteral("row_version"));
    row.chain = r.text(QStringLiteral("devs_progid"));
    if (withAmounts) {
        row.appropriation = r.text(QStringLiteral("appropriation"));
        row.obligation = r.text(QStringLiteral("obligation"));
        row.disbursement = r.text(QStringLiteral("disbursement"));
    }
    return row;
}

bool StatusSave::chainFinished(const QString& sub_ids)
{
    if (sub_ids.isEmpty())
        return false;
    return !DataCon
                ->exec(QStringLiteral(
                           "SELECT dev_progid from dev_prog WHERE devs_progid = $1 and dis_status ilike "
                           "'completed'"),
                       {sub_ids})
                .isEmpty();
}

bool StatusSave::quarterTaken(const QString& sub_ids, const QString& ids, const QString& quarter)
{
    if (sub_ids.isEmpty())
        return false;
    return !DataCon
                ->exec(QStringLiteral("SELECT implement_period FROM dev_prog WHERE devs_progid = $1 and "
                                      "EXTRACT(year from exclucive_years) = EXTRACT(year from now()) and "
                                      "implement_period ilike $2 and dev_progid <> $3"),
                       {sub_ids, quarter, ids})
                .isEmpty();
}

bool StatusSave::complete(const StatusInput& in)
{
    return !in.num_benef.isEmpty() && !in.year.isEmpty() && !in.quarter.isEmpty() && in.month > 0 &&
           !in.status.isEmpty() && !in.mechanism.isEmpty() && !in.remarks.isEmpty();
}

QString StatusSave::inputProblem(const StatusInput& in)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(in.year).hasMatch())
        return QStringLiteral("Estimated Period Year: type the year with four digits (for example 2025).");
    // The lengths of the columns they are saved in.
    const struct
    {
        const QString& text;
        int length;
        const char* field;
    } texts[] = {{in.num_benef, 50, "Number of Beneficiaries"}, {in.remarks, 200, "Remarks on the Program"}};
    for (const auto& t : texts) {
        if (t.text.size() > t.length)
            return QStringLiteral("%1: at most %2 characters (%3 typed).")
                .arg(QLatin1String(t.field))
                .arg(t.length)
                .arg(t.text.size());
    }
    if (in.withAmounts) {
        const struct
        {
            const QString& amount;
            const char* field;
        } amounts[] = {{in.appropriation, "Appropriation"},
                       {in.obligation, "Obligation"},
                       {in.disbursement, "Disbursement"}};
        for (const auto& a : amounts) {
            // numeric(15, 2): thirteen digits before the point.
            const QString whole = a.amount.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('-'));
            if (whole.size() > 13)
                return QStringLiteral("%1: the amount is too large (at most 9,999,999,999,999.99).")
                    .arg(QLatin1String(a.field));
        }
    }
    return {};
}

QString StatusSave::estimateDate(const QString& year, int month)
{
    return year + QLatin1Char('-') + QString::number(month) + QStringLiteral("-01");
}

bool StatusSave::stampsSaveDate(const QString& years, const QString& budgetYear, bool inChain)
{
    return years == budgetYear || inChain;
}

namespace {
// "2024-03-01" for the stored month and year; empty for none.
QString isoMonth(const QString& year, int month)
{
    return month > 0 ? QStringLiteral("%1-%2-01").arg(year).arg(month, 2, 10, QLatin1Char('0')) : QString();
}
} // namespace

FieldChanges StatusSave::changes(const StatusRow& base, const StatusRow& now, const StatusInput& mine)
{
    FieldChanges c;
    c.add(QStringLiteral("num_benef"), base.num_benef, now.num_benef, mine.num_benef);
    c.add(QStringLiteral("mode_dev"), base.mode_dev, now.mode_dev, mine.mechanism);
    c.add(QStringLiteral("implement_period"), base.implement_period, now.implement_period, mine.quarter);
    c.add(QStringLiteral("estimate_comp"), isoMonth(base.estimateYear, base.estimateMonth),
          isoMonth(now.estimateYear, now.estimateMonth), isoMonth(mine.year, mine.month));
    c.add(QStringLiteral("remark_status"), base.remark_status, now.remark_status, mine.remarks);
    c.add(QStringLiteral("dis_status"), base.dis_status, now.dis_status, mine.status);
    if (mine.withAmounts) {
        // NULL reads as 0, as the amount boxes show it.
        c.add(QStringLiteral("appropriation"), AmountText::plain(base.appropriation),
              AmountText::plain(now.appropriation), AmountText::plain(mine.appropriation));
        c.add(QStringLiteral("obligation"), AmountText::plain(base.obligation),
              AmountText::plain(now.obligation), AmountText::plain(mine.obligation));
        c.add(QStringLiteral("disbursement"), AmountText::plain(base.disbursement),
              AmountText::plain(now.disbursement), AmountText::plain(mine.disbursement));
    }
    return c;
}

StatusInput StatusSave::kept(const FieldChanges& changes, const StatusInput& mine)
{
    StatusInput in = mine;
    in.num_benef = changes.kept(QStringLiteral("num_benef"));
    in.mechanism = changes.kept(QStringLiteral("mode_dev"));
    in.quarter = changes.kept(QStringLiteral("implement_period"));
    // Never empty in practice: the editor always holds a month and year.
    if (const QString estimate = changes.kept(QStringLiteral("estimate_comp")); !estimate.isEmpty()) {
        in.year = estimate.left(4);
        in.month = estimate.mid(5, 2).toInt();
    }
    in.remarks = changes.kept(QStringLiteral("remark_status"));
    in.status = changes.kept(QStringLiteral("dis_status"));
    if (mine.withAmounts) {
        in.appropriation = changes.kept(QStringLiteral("appropriation"));
        in.obligation = changes.kept(QStringLiteral("obligation"));
        in.disbursement = changes.kept(QStringLiteral("disbursement"));
    }
    return in;
}

const QString StatusSave::kGoneText = QStringLiteral("This program/project no longer exists.");

SaveOutcome StatusSave::save(const StatusContext& ctx, const StatusInput& in)
{
    const QString date = estimateDate(in.year, in.month);
    const QVariant version = ctx.version.isEmpty() ? QVariant() : QVariant(ctx.version);
    SaveOutcome outcome = SaveOutcome::Deleted;
    DataCon->transaction([&] {
        outcome = SaveOutcome::Deleted;
        // What the editor was shown may be out of date (another window or
        // client saved or deleted meanwhile): every decision below is taken
        // from the row and its chain as stored now, locked until the end.
        // The chain is locked in key order, head first, before the row is
        // read again, so two saves in one chain wait for each other.
        const QString stored = QStringLiteral("SELECT devs_progid, exclucive_years, bud_year FROM dev_prog "
                                              "WHERE dev_progid = $1");
        DbResult row = DataCon->exec(stored, {ctx.ids});
        for (int pass = 0; pass < 2; ++pass) {
            if (row.isEmpty())
                return;
            const QVariant chain = row.isNull(QStringLiteral("devs_progid"))
                                       ? QVariant()
                                       : QVariant(row.text(QStringLiteral("devs_progid")));
            // A row in a chain is one of the chain's rows; walked in key order
            // along the chain's index (an OR of both keys would be sorted, and
            // with sorting off the server walks the whole table instead).
            if (chain.isNull())
                DataCon->exec(QStringLiteral("SELECT dev_progid FROM dev_prog WHERE dev_progid = $1 FOR UPDATE"),
                              {ctx.ids});
            else
                DataCon->exec(QStringLiteral("SELECT dev_progid FROM dev_prog WHERE devs_progid = $1 "
                                             "ORDER BY devs_progid, dev_progid FOR UPDATE"),
                              {chain});
            const DbResult now = DataCon->exec(stored, {ctx.ids});
            const bool same = !now.isEmpty() && now.isNull(QStringLiteral("devs_progid")) == chain.isNull() &&
                              now.text(QStringLiteral("devs_progid")) == chain.toString();
            row = now;
            if (same)
                break;
            // The chain started meanwhile: lock the chain it has now.
        }
        if (row.isEmpty())
            return;
        const QString sub_ids = row.text(QStringLiteral("devs_progid"));
        const bool stamped = !row.isNull(QStringLiteral("exclucive_years"));
        const QString budgetYear = row.text(QStringLiteral("bud_year"));

        // The row itself, only in the version the editor loaded.
        DbResult update;
        if (in.withAmounts) {
            update = DataCon->exec(
                QStringLiteral("Update dev_prog set num_benef = $1,implement_period = $2,estimate_comp = $3,"
                               "remark_status = $4,dis_status = $5,mode_dev = $6,encode_dates = now(),"
                               "appropriation = $7,obligation = $8,disbursement = $9 where dev_progid = $10 "
                               "and ($11::text is null or xmin::text = $11)"),
                {in.num_benef, in.quarter, date, in.remarks, in.status, in.mechanism, in.appropriation,
                 in.obligation, in.disbursement, ctx.ids, version});
        } else {
            update = DataCon->exec(
                QStringLiteral("Update dev_prog set num_benef = $1,implement_period = $2,estimate_comp = $3,"
                               "remark_status = $4,dis_status = $5,mode_dev = $6,encode_dates = now() "
                               "where dev_progid = $7 and ($8::text is null or xmin::text = $8)"),
                {in.num_benef, in.quarter, date, in.remarks, in.status, in.mechanism, ctx.ids, version});
        }
        if (update.affectedRows() != 1) {
            outcome = rowOutcome(*DataCon, QStringLiteral("dev_prog"), QStringLiteral("dev_progid"), ctx.ids);
            return;
        }

        // Year stamp: a new row of an earlier or later budget year belongs to
        // that year; a row of the current budget year and an open row of a
        // chain belong to the year in which they are first saved.
        if (!stamped) {
            if (stampsSaveDate(ctx.years, budgetYear, !sub_ids.isEmpty())) {
                DataCon->exec(
                    QStringLiteral("Update dev_prog set exclucive_years = now() where dev_progid = $1"),
                    {ctx.ids});
            } else {
                DataCon->exec(
                    QStringLiteral("Update dev_prog set exclucive_years = $1::date where dev_progid = $2"),
                    {budgetYear + QStringLiteral("-01-01"), ctx.ids});
            }
        }
        outcome = SaveOutcome::Saved;

        // Chain start: the row becomes the first row of its own chain.
        if (sub_ids.isEmpty())
            DataCon->exec(QStringLiteral("Update dev_prog set devs_progid = $1 where dev_progid = $1"),
                          {ctx.ids});

        // Carry forward (the quarters after this one, or next year's open
        // row): rows no level may add itself, so the server adds them, for
        // the row saved just now only, unless the program is completed or
        // the row is not the chain's latest.
        DataCon->exec(QStringLiteral("SELECT quorvel_grow_chain($1)"), {ctx.ids});
    });
    return outcome;
}

} // namespace quorvel
