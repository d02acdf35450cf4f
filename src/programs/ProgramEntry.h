#pragma once

#include "FieldChanges.h"
#include "SaveOutcome.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// What the entry form holds when "Save" is pressed.
struct ProgramEntryInput
{
    QString bud_year;
    QString type_dev; // empty: no type chosen
    QString title_dev;
    QString specific_loc;
    QString num_benef;
    bool officeChosen = false;
    qint64 off_id = 0;
};

// The row the entry form edits, read through its office.
struct ProgramEntryRow
{
    bool found = false;
    QString bud_year;
    QString type_dev;
    QString title_dev;
    QString specific_loc;
    QString mode_dev;
    QString num_benef;
    QString off_name;
    qint64 officeid = 0;
    QString version; // the row version read (xmin)
    QString chain;   // devs_progid; empty: none yet
};

// The entry form's statements and its silent input check.
class ProgramEntry final
{
public:
    static QStringList implementingOffices();
    static ProgramEntryRow load(qint64 ids);
    // First office whose name matches `name` without regard to case; 0 if none.
    static qint64 officeIdOf(const QString& name);

    // Budget year, title, location, type, office, beneficiaries: each must be
    // there (one character suffices, blanks count). No message names a gap.
    static bool complete(const ProgramEntryInput& in);

    // "save" inserts a new row, "edit" updates row `ids`. Only the title is
    // trimmed; the budget year goes to the server as typed, which refuses
    // anything that is not a whole number. An edit with a `version` leaves a
    // row alone that another client changed or deleted since.
    // The office row is share-locked meanwhile; an office deleted since it
    // was chosen fails with kOfficeGoneText.
    static SaveOutcome save(const QString& status, qint64 ids, const ProgramEntryInput& in,
                            const QString& version = {});

    // The edited row's fields as loaded (`base`), as stored `now` and as
    // typed (`mine`), in the texts the save writes; the office by its key.
    static FieldChanges changes(const ProgramEntryRow& base, const ProgramEntryRow& now,
                                const ProgramEntryInput& mine);
    // What "Save mine anyway" writes: `mine` where this user changed a
    // field, the stored value everywhere else.
    static ProgramEntryInput kept(const FieldChanges& changes, const ProgramEntryInput& mine);
    static const QString kOfficeGoneText;
};

} // namespace quorvel
