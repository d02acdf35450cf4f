#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvel {

class TDataCon;

// What a control level may do in the program list, and the chain rules the
// list applies (delete, year roll-over). No widgets here, so every rule can
// be tried against a database alone.
class ChainRules final
{
public:
    ChainRules() = delete;

    // --- rights by the level of the user's office --------------------------
    static bool buttonsShown(const QString& operationid);
    static bool selectorShown(const QString& operationid);

    struct RowAction
    {
        bool amountEnabled = false; // "Add amount details"
        bool detailEnabled = false; // "Add more details"
        bool fullControl = false;   // the status-and-amount editor opens directly
    };
    // A click on a row: `own` when the row is of the user's office.
    static RowAction rowAction(const QString& operationid, bool own);

    // --- the list query: suffixes appended to the base text ----------------
    static const QString kAllSuffix;         // every row
    static const QString kOfficeSuffix;      // :value = office
    static const QString kTitleSuffix;       // :value1 = title pattern
    static const QString kOfficeTitleSuffix; // both
    // Titles that begin with what was typed, in any letter case; %, _ and
    // backslash typed by the user match themselves.
    static QString titlePattern(const QString& typed);
    // Escapes the LIKE wildcards and the escape character itself.
    static QString escapeLike(const QString& text);

    // --- reads of the user's office ----------------------------------------
    static QString controlLevel(TDataCon& con, const QString& officeid);
    static qint64 implementingFlag(TDataCon& con, const QString& officeid);
    static QStringList implementingOffices(TDataCon& con);
    static QString officeIdByName(TDataCon& con, const QString& name);

    // --- delete --------------------------------------------------------------
    enum class DeleteRule {
        Allowed,   // may go (check) / has gone (deleteRow)
        Finished,  // the chain is completed
        LaterRows, // the chain has rows after this one
        Missing,   // the row is no longer there
        Changed,   // another client changed the row since its version was read
    };
    // The checks alone, before the user is asked; `version` receives the
    // row's version (xmin) as checked.
    static DeleteRule checkDelete(TDataCon& con, qint64 key, QString* version = nullptr);
    // Checks again and deletes in one transaction, with the chain's rows
    // locked, so a concurrent save or delete cannot slip in between. With a
    // `version`, only a row still in that version goes.
    static DeleteRule deleteRow(TDataCon& con, qint64 key, const QString& version = {});
    // The row's fields as the history names them (the office by its name),
    // column and value in the forms' order, to show what another user
    // changed while a delete was asked about; `version` receives the row's
    // version as read. Empty when the row is gone.
    static QList<QPair<QString, QString>> storedFields(TDataCon& con, qint64 key, QString* version = nullptr);

    // --- year roll-over --------------------------------------------------------
    // Every chain that is not finished, has no row in the current year and no
    // open row gets one open row copied from its first row. One statement in
    // one transaction under an advisory lock: clients that open the list at
    // the same moment give each chain exactly one open row. Returns the rows added.
    static int rollOver(TDataCon& con);
    static const QString kRollOverSql;
    static const qint64 kRollOverLock;
};

} // namespace quorvel
