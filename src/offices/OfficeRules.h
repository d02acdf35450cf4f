#pragma once

#include "FieldChanges.h"
#include "SaveOutcome.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

class TDataCon;

// One office as the editor shows it: the ten texts in the editor's order,
// the level as the level box shows it ("0" … "4", empty when the stored
// level is none of those) and the implementing flag.
struct OfficeRecord
{
    QStringList texts; // off_name … sig_display
    QString level;
    bool implementor = false;
    QString version; // the row version read (xmin); empty for a new office
};

// The office register's statements, apart from the widgets.
class OfficeRules final
{
public:
    OfficeRules() = delete;

    static const QStringList kTextColumns;
    static const QStringList kLevels; // the level box's items

    // The list's filter for what was typed in the search box: office names
    // that contain it in any letter case; %, _ and backslash match themselves.
    static QString searchPattern(const QString& typed);

    // Reads an office for "edit"; nothing when it is not there (any more).
    static std::optional<OfficeRecord> read(TDataCon& con, const QString& id_off);
    static void insert(TDataCon& con, const OfficeRecord& office);
    // Writes only the version the record was read in (any version when the
    // record carries none); Changed or Deleted when another client was first.
    static SaveOutcome update(TDataCon& con, const QString& id_off, const OfficeRecord& office);

    // The office's fields as read (`base`), as stored `now` and as typed
    // (`mine`): the ten texts, the level, the implementing flag ("1"/"0").
    static FieldChanges changes(const OfficeRecord& base, const OfficeRecord& now, const OfficeRecord& mine);
    // What "Save mine anyway" writes: `mine` where this user changed a
    // field, the stored value everywhere else; without a version.
    static OfficeRecord kept(const FieldChanges& changes);

    enum class DeleteResult {
        Deleted,
        HasAccounts, // accounts are registered under the office
        HasPrograms, // programs are recorded under it
        Missing,     // already gone
        Changed,     // changed by another client since `version` was read
    };
    // What a delete would find now, without deleting or locking anything:
    // Deleted when nothing stands in the way.
    static DeleteResult checkRemove(TDataCon& con, const QString& id_off);
    // Deletes an office nothing refers to, in one transaction; with a
    // `version`, only an office still in that version.
    static DeleteResult remove(TDataCon& con, const QString& id_off, const QString& version = {});
};

} // namespace quorvel
