#include "ChangeHistory.h"

#include "DataConn.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <algorithm>

namespace quorvel {

namespace {

// Each change is spread into one line per recorded column; a note (a
// password change) is a line of its own.
const QString kLinesSql = QStringLiteral(
    "SELECT h.change_id, to_char(h.changed_at, 'MM/DD/YYYY HH24:MI:SS') AS changed_at, h.changed_by, "
    "h.table_name, h.row_key, h.row_quarter, h.row_year, h.action, h.note, e.key AS field, "
    "CASE h.action WHEN 'changed' THEN (e.value -> 'old') #>> '{}' WHEN 'deleted' THEN e.value #>> '{}' "
    "END AS old_value, "
    "CASE h.action WHEN 'changed' THEN (e.value -> 'new') #>> '{}' WHEN 'added' THEN e.value #>> '{}' "
    "END AS new_value, "
    "CASE WHEN jsonb_typeof(h.changes -> 'title_dev') = 'string' THEN h.changes ->> 'title_dev' "
    "ELSE h.changes -> 'title_dev' ->> 'new' END AS title "
    "FROM change_history h "
    "LEFT JOIN LATERAL (SELECT key, value FROM jsonb_each(CASE WHEN h.kind = 'row' "
    "THEN coalesce(h.changes, '{}'::jsonb) ELSE '{}'::jsonb END) "
    "UNION ALL SELECT NULL, NULL WHERE h.note IS NOT NULL OR h.kind <> 'row') e ON true ");

// Column order of the forms, so a change reads top to bottom as they do.
const QStringList kOrder = {
    QStringLiteral("bud_year"),      QStringLiteral("type_dev"),         QStringLiteral("title_dev"),
    QStringLiteral("specific_loc"),  QStringLiteral("officeid"),         QStringLiteral("mode_dev"),
    QStringLiteral("num_benef"),     QStringLiteral("implement_period"), QStringLiteral("dis_status"),
    QStringLiteral("estimate_comp"), QStringLiteral("remark_status"),    QStringLiteral("appropriation"),
    QStringLiteral("obligation"),    QStringLiteral("disbursement"),     QStringLiteral("exclucive_years"),
    QStringLiteral("devs_progid"),   QStringLiteral("encode_dates"),     QStringLiteral("off_name"),
    QStringLiteral("off_short"),     QStringLiteral("off_address"),      QStringLiteral("off_contact"),
    QStringLiteral("head_fname"),    QStringLiteral("head_mname"),       QStringLiteral("head_lname"),
    QStringLiteral("head_ext"),      QStringLiteral("positions"),        QStringLiteral("sig_display"),
    QStringLiteral("oper_res"),      QStringLiteral("implementor_off")};

int orderOf(const QString& column)
{
    if (column.isEmpty())
        return kOrder.size() + 1; // a note
    const int i = kOrder.indexOf(column);
    return i < 0 ? kOrder.size() : i;
}

// A program moved to another office reads by the offices' names (an office
// deleted since keeps its number), all found in one statement.
void nameOffices(TDataCon& con, std::vector<HistoryLine>& lines)
{
    QStringList ids;
    for (const HistoryLine& l : lines) {
        if (l.table != QLatin1String("dev_prog") || l.column != QLatin1String("officeid"))
            continue;
        for (const QString& v : {l.oldValue, l.newValue}) {
            bool ok = false;
            v.toLongLong(&ok);
            if (ok && !ids.contains(v))
                ids << v;
        }
    }
    if (ids.isEmpty())
        return;
    const DbResult r =
        con.exec(QStringLiteral("SELECT officeid, off_name FROM offices WHERE officeid = ANY($1::int[])"),
                 {QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')});
    QHash<QString, QString> names;
    for (int i = 0; i < r.rowCount(); ++i)
        names.insert(r.text(i, QStringLiteral("officeid")), r.text(i, QStringLiteral("off_name")));
    for (HistoryLine& l : lines) {
        if (l.table != QLatin1String("dev_prog") || l.column != QLatin1String("officeid"))
            continue;
        l.oldValue = names.value(l.oldValue, l.oldValue);
        l.newValue = names.value(l.newValue, l.newValue);
    }
}

std::vector<HistoryLine> readLines(TDataCon& con, const QString& where, const QVariantList& params)
{
    const DbResult r = con.exec(kLinesSql + where + QStringLiteral(" ORDER BY h.change_id DESC"), params);
    std::vector<HistoryLine> lines;
    lines.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        HistoryLine l;
        l.changeId = r.integer(i, QStringLiteral("change_id"));
        l.when = r.text(i, QStringLiteral("changed_at"));
        l.user = r.text(i, QStringLiteral("changed_by"));
        l.table = r.text(i, QStringLiteral("table_name"));
        l.rowKey = r.integer(i, QStringLiteral("row_key"));
        const QString quarter = r.text(i, QStringLiteral("row_quarter"));
        const QString year = r.text(i, QStringLiteral("row_year"));
        l.quarterRow = (quarter + QLatin1Char(' ') + year).trimmed();
        l.action = r.text(i, QStringLiteral("action"));
        const QString column = r.text(i, QStringLiteral("field"));
        if (l.table == QLatin1String("quarter_closings")) {
            // A closing or reopening of the office's quarter reads as one sentence.
            const QString reason = r.text(i, QStringLiteral("note"));
            l.note = l.quarterRow + (l.action == QLatin1String("reopened")
                                         ? QStringLiteral(" reopened: ") + reason
                                         : QStringLiteral(" closed"));
        } else if (column.isEmpty()) {
            l.note = r.text(i, QStringLiteral("note"));
        } else {
            l.field = ChangeHistory::caption(l.table, column);
            l.oldValue = ChangeHistory::formatValue(l.table, column, r.text(i, QStringLiteral("old_value")));
            l.newValue = ChangeHistory::formatValue(l.table, column, r.text(i, QStringLiteral("new_value")));
        }
        l.title = r.text(i, QStringLiteral("title"));
        l.column = column;
        lines.push_back(std::move(l));
    }
    nameOffices(con, lines);
    // Within one change the fields read in the forms' order, a note last.
    std::stable_sort(lines.begin(), lines.end(), [](const HistoryLine& a, const HistoryLine& b) {
        if (a.changeId != b.changeId)
            return a.changeId > b.changeId;
        return orderOf(a.column) < orderOf(b.column);
    });
    return lines;
}

} // namespace

QString HistoryLine::changeText() const
{
    if (!note.isEmpty() && field.isEmpty())
        return note;
    if (oldValue.isEmpty() && newValue.isEmpty())
        return QString();
    if (oldValue.isEmpty())
        return QStringLiteral("→ ") + newValue;
    if (newValue.isEmpty() && action == QLatin1String("deleted"))
        return oldValue;
    return oldValue + QStringLiteral(" → ") + newValue;
}

std::vector<HistoryLine> ChangeHistory::forChain(TDataCon& con, qint64 chain)
{
    return readLines(
        con, QStringLiteral("WHERE h.table_name = 'dev_prog' AND coalesce(h.chain_id, h.row_key) = $1"),
        {chain});
}

std::vector<HistoryLine> ChangeHistory::forOffice(TDataCon& con, qint64 officeid)
{
    return readLines(
        con,
        QStringLiteral("WHERE (h.table_name = 'offices' AND coalesce(h.chain_id, h.row_key) = $1) "
                       "OR (h.table_name = 'quarter_closings' AND h.officeid = $1)"),
        {officeid});
}

std::vector<HistoryLine> ChangeHistory::deletedPrograms(TDataCon& con)
{
    return readLines(con, QStringLiteral("WHERE h.action = 'deleted' AND h.table_name = 'dev_prog'"), {});
}

ChangeHistory::LastChange ChangeHistory::lastChange(TDataCon& con, const QString& table, qint64 subject,
                                                    qint64 key)
{
    const DbResult r =
        con.exec(QStringLiteral(
                     "SELECT changed_by, to_char(changed_at, 'MM/DD/YYYY HH24:MI:SS') AS changed_at, action "
                     "FROM change_history WHERE table_name = $1 AND coalesce(chain_id, row_key) = $2 "
                     "AND row_key = $3 ORDER BY change_id DESC LIMIT 1"),
                 {table, subject, key});
    return {r.text(QStringLiteral("changed_by")), r.text(QStringLiteral("changed_at")),
            r.text(QStringLiteral("action"))};
}

QString ChangeHistory::caption(const QString& table, const QString& column)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("bud_year"), QStringLiteral("Budget Year")},
        {QStringLiteral("type_dev"), QStringLiteral("Type")},
        {QStringLiteral("title_dev"), QStringLiteral("Title")},
        {QStringLiteral("specific_loc"), QStringLiteral("Location")},
        {QStringLiteral("mode_dev"), QStringLiteral("Mechanism")},
        {QStringLiteral("num_benef"), QStringLiteral("Number of Beneficiaries")},
        {QStringLiteral("appropriation"), QStringLiteral("Appropriation")},
        {QStringLiteral("obligation"), QStringLiteral("Obligation")},
        {QStringLiteral("disbursement"), QStringLiteral("Disbursement")},
        {QStringLiteral("implement_period"), QStringLiteral("Implementation Period")},
        {QStringLiteral("estimate_comp"), QStringLiteral("Estimated of Completion")},
        {QStringLiteral("remark_status"), QStringLiteral("Remarks")},
        {QStringLiteral("dis_status"), QStringLiteral("Status")},
        {QStringLiteral("devs_progid"), QStringLiteral("Chain")},
        {QStringLiteral("exclucive_years"), QStringLiteral("Year")},
        {QStringLiteral("encode_dates"), QStringLiteral("Status saved")},
        {QStringLiteral("off_name"), QStringLiteral("Officename")},
        {QStringLiteral("off_short"), QStringLiteral("Shortname")},
        {QStringLiteral("off_address"), QStringLiteral("Address")},
        {QStringLiteral("off_contact"), QStringLiteral("Contact")},
        {QStringLiteral("head_fname"), QStringLiteral("Firstname")},
        {QStringLiteral("head_mname"), QStringLiteral("Middlename")},
        {QStringLiteral("head_lname"), QStringLiteral("Lastname")},
        {QStringLiteral("head_ext"), QStringLiteral("Extname")},
        {QStringLiteral("positions"), QStringLiteral("Position")},
        {QStringLiteral("sig_display"), QStringLiteral("Signature Display")},
        {QStringLiteral("oper_res"), QStringLiteral("Control level")},
        {QStringLiteral("implementor_off"), QStringLiteral("Implementor")},
    };
    if (column == QLatin1String("officeid"))
        return table == QLatin1String("dev_prog") ? QStringLiteral("Office") : column;
    return captions.value(column, column);
}

QString ChangeHistory::formatValue(const QString& table, const QString& column, const QString& value)
{
    if (value.isEmpty())
        return value;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (column == QLatin1String("appropriation") || column == QLatin1String("obligation") ||
        column == QLatin1String("disbursement")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? english.toString(v, 'f', 2) : value;
    }
    if (column == QLatin1String("estimate_comp") || column == QLatin1String("exclucive_years")) {
        const QDate d = QDate::fromString(value.left(10), Qt::ISODate);
        return d.isValid() ? english.toString(d, QStringLiteral("MMM, yyyy")) : value;
    }
    if (column == QLatin1String("encode_dates")) {
        const QDateTime t = QDateTime::fromString(value.left(19), Qt::ISODate);
        return t.isValid() ? t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) : value;
    }
    if (table == QLatin1String("offices") && column == QLatin1String("oper_res")) {
        static const QStringList levels = {QStringLiteral("0 - Default"), QStringLiteral("1 - CPDO"),
                                           QStringLiteral("2 - Budget"), QStringLiteral("3 - Accounting"),
                                           QStringLiteral("4 - View")};
        bool ok = false;
        const int level = value.toInt(&ok);
        return ok && level >= 0 && level < levels.size() ? levels[level] : value;
    }
    if (table == QLatin1String("offices") && column == QLatin1String("implementor_off"))
        return value == QLatin1String("1") ? QStringLiteral("YES") : QStringLiteral("NO");
    return value;
}

} // namespace quorvel
