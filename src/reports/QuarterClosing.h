#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorvel {

class DbResult;
class TDataCon;

// The year, quarter and office of one quarterly report.
struct QuarterChoice
{
    int year = 0;
    QString quarter; // "1 Quarter" ... "4 Quarter"
    qint64 officeid = 0;
};

// A closing in force.
struct QuarterClosingState
{
    qint64 closingId = 0;
    QString closedBy;
    QDateTime closedAt;
    QString fingerprint;
};

// Closing and reopening a quarter, and the proof that a closed quarter's
// rows are still those that were closed. No widgets: the report frame and
// the command line both ask this, and tests drive it against the database.
// The lock itself is the database's (schema block "Closed quarters").
class QuarterClosing final
{
public:
    QuarterClosing() = delete;

    enum class Outcome {
        Done,
        NotAllowed,    // the user's office is not of control level 1
        AlreadyClosed, // closing: a closing is in force already
        NotClosed,     // reopening: nothing to reopen
        NoReason,      // reopening: no reason typed
        ReportChanged, // closing: the rows differ from the report the user was shown
    };
    static QString outcomeText(Outcome outcome);

    // Only users of an office of control level 1 close and reopen.
    static bool mayClose(TDataCon& con, const QString& userOfficeId);

    // SHA-256 (hex) of the report's rows of the quarter itself, exactly as the
    // report query lists them: every column as text, in the report's order.
    // Rows without a year stamp, which every report of the office lists as
    // not yet reported, belong to no quarter and are left out.
    static QString fingerprint(const DbResult& reportRows);
    // The same for the rows stored now, read with the report's own query.
    static QString currentFingerprint(TDataCon& con, const QuarterChoice& choice);

    static std::optional<QuarterClosingState> closing(TDataCon& con, const QuarterChoice& choice);

    // Closes the quarter for the user named on the connection (quorvel.user).
    // All writers of dev_prog wait while the fingerprint is taken and the
    // closing stored, so no change slips in between. With `shownFingerprint`
    // the quarter closes only if its rows are still those the user was shown.
    static Outcome close(TDataCon& con, const QuarterChoice& choice, const QString& userOfficeId,
                         const QString& shownFingerprint = {});
    // Lifts the closing in force, recording who, when and the reason.
    static Outcome reopen(TDataCon& con, const QuarterChoice& choice, const QString& userOfficeId,
                          const QString& reason);

    enum class Proof {
        Open,    // the quarter is not closed
        Matches, // the rows are those that were closed
        Differs, // the rows were changed around the program
    };
    // Compares the rows a report shows (its query's result) with the closing.
    static Proof prove(TDataCon& con, const QuarterChoice& choice, const DbResult& shownRows,
                       std::optional<QuarterClosingState>* state = nullptr);
    // The same with the shown rows' fingerprint taken earlier.
    static Proof prove(TDataCon& con, const QuarterChoice& choice, const QString& shownFingerprint,
                       std::optional<QuarterClosingState>* state = nullptr);

    // "Closed by <user> on <date>".
    static QString closedText(const QuarterClosingState& state);
    // What the report frame and the command line say when the proof fails.
    static QString differsText(const QuarterChoice& choice, const QuarterClosingState& state);
};

} // namespace quorvel
