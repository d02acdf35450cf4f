#include "QuarterClosing.h"

#include "DataConn.h"
#include "Errors.h"

#include <QCryptographicHash>
#include <QLocale>

namespace quorvel {

namespace {

QVariantMap reportParams(const QuarterChoice& choice)
{
    // The parameters the report frame gives the report query.
    return {{QStringLiteral("value"), QStringLiteral("%1-01-01").arg(choice.year)},
            {QStringLiteral("value1"), choice.quarter},
            {QStringLiteral("officeid"), QString::number(choice.officeid)}};
}

} // namespace

QString QuarterClosing::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return {};
    case Outcome::NotAllowed:
        return QStringLiteral("Only a user of control level 1 can close or reopen a quarter.");
    case Outcome::AlreadyClosed:
        return QStringLiteral("This quarter is closed already.");
    case Outcome::NotClosed:
        return QStringLiteral("This quarter is not closed.");
    case Outcome::NoReason:
        return QStringLiteral("Type the reason for reopening the quarter.");
    case Outcome::ReportChanged:
        return QStringLiteral("The report's rows have changed since it was shown. Look at the report again "
                              "before closing the quarter.");
    }
    return {};
}

bool QuarterClosing::mayClose(TDataCon& con, const QString& userOfficeId)
{
    if (userOfficeId.isEmpty())
        return false;
    const DbResult r =
        con.exec(QStringLiteral("Select oper_res from offices where officeid = $1"), {userOfficeId});
    return !r.isEmpty() && !r.isNull(QStringLiteral("oper_res")) &&
           r.integer(QStringLiteral("oper_res")) == 1;
}

QString QuarterClosing::fingerprint(const DbResult& reportRows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int columns = reportRows.columnCount();
    const int stamp = reportRows.columnIndex(QStringLiteral("exclucive_years"));
    for (int row = 0; row < reportRows.rowCount(); ++row) {
        if (stamp >= 0 && reportRows.isNull(row, stamp))
            continue;
        QByteArray line;
        for (int c = 0; c < columns; ++c) {
            // NULL and an empty text differ; a tab or line break inside a
            // value is written escaped, so no two rows can read alike.
            if (reportRows.isNull(row, c)) {
                line += "\\N";
            } else {
                QByteArray v = reportRows.text(row, c).toUtf8();
                v.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
                line += v;
            }
            line += c + 1 < columns ? '\t' : '\n';
        }
        hash.addData(line);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString QuarterClosing::currentFingerprint(TDataCon& con, const QuarterChoice& choice)
{
    return fingerprint(con.execNamed(TDataCon::kDep20ReportSql, reportParams(choice)));
}

std::optional<QuarterClosingState> QuarterClosing::closing(TDataCon& con, const QuarterChoice& choice)
{
    const DbResult r =
        con.exec(QStringLiteral("SELECT closing_id, closed_by, closed_at, fingerprint FROM quarter_closings "
                                "WHERE officeid = $1 AND year = $2 AND quarter = $3 AND reopened_at IS NULL"),
                 {choice.officeid, choice.year, choice.quarter});
    if (r.isEmpty())
        return std::nullopt;
    QuarterClosingState s;
    s.closingId = r.integer(QStringLiteral("closing_id"));
    s.closedBy = r.text(QStringLiteral("closed_by"));
    s.closedAt = r.value(0, QStringLiteral("closed_at")).toDateTime(); // the server's wall time
    s.fingerprint = r.text(QStringLiteral("fingerprint"));
    return s;
}

QuarterClosing::Outcome QuarterClosing::close(TDataCon& con, const QuarterChoice& choice,
                                              const QString& userOfficeId, const QString& shownFingerprint)
{
    if (!mayClose(con, userOfficeId))
        return Outcome::NotAllowed;
    Outcome outcome = Outcome::Done;
    con.transaction([&] {
        // Writers wait until this commits, and so does a second closer, which
        // then finds the closing in force.
        con.exec(QStringLiteral("LOCK TABLE dev_prog IN SHARE ROW EXCLUSIVE MODE"));
        if (closing(con, choice)) {
            outcome = Outcome::AlreadyClosed;
            return;
        }
        const QString print = currentFingerprint(con, choice);
        if (!shownFingerprint.isEmpty() && print != shownFingerprint) {
            outcome = Outcome::ReportChanged;
            return;
        }
        con.exec(QStringLiteral("SELECT quorvel_close_quarter($1, $2, $3, $4)"),
                 {choice.year, choice.quarter, choice.officeid, print});
        outcome = Outcome::Done;
    });
    return outcome;
}

QuarterClosing::Outcome QuarterClosing::reopen(TDataCon& con, const QuarterChoice& choice,
                                               const QString& userOfficeId, const QString& reason)
{
    if (!mayClose(con, userOfficeId))
        return Outcome::NotAllowed;
    if (reason.trimmed().isEmpty())
        return Outcome::NoReason;
    const DbResult r = con.exec(QStringLiteral("SELECT quorvel_reopen_quarter($1, $2, $3, $4) AS done"),
                                {choice.year, choice.quarter, choice.officeid, reason.trimmed()});
    return r.text(QStringLiteral("done")) == QLatin1String("t") ? Outcome::Done : Outcome::NotClosed;
}

QuarterClosing::Proof QuarterClosing::prove(TDataCon& con, const QuarterChoice& choice,
                                            const DbResult& shownRows,
                                            std::optional<QuarterClosingState>* state)
{
    return prove(con, choice, fingerprint(shownRows), state);
}

QuarterClosing::Proof QuarterClosing::prove(TDataCon& con, const QuarterChoice& choice,
                                            const QString& shownFingerprint,
                                            std::optional<QuarterClosingState>* state)
{
    const std::optional<QuarterClosingState> s = closing(con, choice);
    if (state)
        *state = s;
    if (!s)
        return Proof::Open;
    return shownFingerprint == s->fingerprint ? Proof::Matches : Proof::Differs;
}

QString QuarterClosing::closedText(const QuarterClosingState& state)
{
    return QStringLiteral("Closed by %1 on %2")
        .arg(state.closedBy, QLocale::c().toString(state.closedAt, QStringLiteral("MMMM d, yyyy h:mm AP")));
}

QString QuarterClosing::differsText(const QuarterChoice& choice, const QuarterClosingState& state)
{
    return QStringLiteral("Warning: the rows of the %1 of %2 are not those that were closed (%3). They were "
                          "changed around the program after the closing; the report shows what is stored "
                          "now, which differs from the report that was filed.")
        .arg(choice.quarter)
        .arg(choice.year)
        .arg(closedText(state));
}

} // namespace quorvel
