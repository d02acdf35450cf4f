#pragma once

#include "FieldChanges.h"
#include "SaveOutcome.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// The row a status editor shows.
struct StatusRow
{
    bool found = false;
    QString num_benef;
    QString implement_period;
    QString remark_status;
    QString dis_status;
    QString mode_dev;
    QString exclucive_years; // empty: NULL
    int estimateMonth = 0;   // 1..12; 0 when estimate_comp is NULL
    QString estimateYear;    // four digits; empty when estimate_comp is NULL
    QString appropriation;   // the amounts as the server writes them; empty: NULL
    QString obligation;
    QString disbursement;
    QString version; // the row version loaded (xmin)
    QString chain;   // devs_progid; empty: none yet
};

// Who the saved row is, as the editor knew it on opening.
struct StatusContext
{
    QString ex_years;   // the row's budget year
    QString ids;        // the row's key
    QString sub_ids;    // its chain id; empty for a row that never had a status
    QString years;      // the server's year when the editor opened
    QString check_year; // the row's year stamp when the editor opened; empty: none
    QString version;    // the row version the editor loaded; empty: write over any
};

// What the editor holds when "Save" is pressed; empty texts for no choice.
struct StatusInput
{
    QString num_benef;
    QString year;
    QString quarter;
    int month = 0; // position in the month list, 1..12; 0: none chosen
    QString status;
    QString mechanism;
    QString remarks;
    bool withAmounts = false;
    QString appropriation;
    QString obligation;
    QString disbursement;
};

// The quarterly status save and the reads around it: the rules by which a
// program chain is started, stamped with its year and carried forward.
class StatusSave final
{
public:
    struct Months
    {
        QString years;      // the server's current year
        QStringList months; // "Jan" ... "Dec" as the server names them
    };
    static Months monthList();
    static StatusRow loadRow(const QString& ids, bool withAmounts);
    // A chain is finished once any of its rows reads "completed" in any case.
    static bool chainFinished(const QString& sub_ids);
    // Another row of the chain already reports `quarter` this year.
    static bool quarterTaken(const QString& sub_ids, const QString& ids, const QString& quarter);

    // Beneficiaries, year, quarter, month, status, mechanism, remarks: each
    // must be there. The amounts need no check: their boxes always hold a number.
    static bool complete(const StatusInput& in);
    // What the server would refuse, named by its field, checked before
    // anything is asked or written; empty when the input fits.
    static QString inputProblem(const StatusInput& in);
    // "2024" and March -> "2024-3-01".
    static QString estimateDate(const QString& year, int month);

    // A row without a year stamp gets the save's own date when it is of the
    // server's year `years` or in a chain, else the first day of its budget year.
    static bool stampsSaveDate(const QString& years, const QString& budgetYear, bool inChain);

    // The editor's fields as loaded (`base`), as stored `now` and as typed
    // (`mine`), in the texts the save writes.
    static FieldChanges changes(const StatusRow& base, const StatusRow& now, const StatusInput& mine);
    // What "Save mine anyway" writes: `mine` where this user changed a
    // field, the stored value everywhere else.
    static StatusInput kept(const FieldChanges& changes, const StatusInput& mine);

    // Writes the row, stamps its year, starts its chain and carries the chain
    // forward, all in one transaction: a refused value leaves the row and its
    // chain exactly as they were. The row's chain and year stamp are taken
    // as stored at the moment of saving (locked), not from `ctx`, whose
    // `ids`, `years` and `version` alone are used. A row changed or deleted by
    // another client since `ctx.version` was loaded is left alone, and
    // nothing is written.
    [[nodiscard]] static SaveOutcome save(const StatusContext& ctx, const StatusInput& in);
    static const QString kGoneText;
};

} // namespace quorvel
