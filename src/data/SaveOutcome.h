#pragma once

#include <QString>
#include <QVariant>

namespace quorvel {

class TDataCon;

// How a save ended that names the row version its editor loaded (the row's
// xmin as text). An editor that loaded version V writes only if the row
// still is V; an empty version writes whatever the row is now. "Save mine
// anyway" names the version the conflict window showed.
enum class SaveOutcome {
    Saved,
    Changed, // another client changed the row meanwhile: nothing written
    Deleted, // the row is gone: nothing written
};

// After a versioned write that wrote nothing: was the row changed, or is it
// gone? `table` and `keyColumn` are the program's own names, never input.
SaveOutcome rowOutcome(TDataCon& con, const QString& table, const QString& keyColumn, const QVariant& key);

} // namespace quorvel
