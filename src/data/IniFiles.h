#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// Sectioned settings file access. Every call opens the file, does one access
// and closes it again: a change made by another program is seen at the next
// read. Section and key names match without regard to case.

QString ReadIniString(const QString& section, const QString& key, const QString& path);

// The default when the value is missing or empty, the number when the value
// is a decimal integer, and -1 for any other text.
int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& path);

// Creates the file, section or key as needed and keeps every other entry.
// Throws IniWriteError when the file cannot be written. The file is replaced
// whole (temporary file and rename), so a reader never sees half of it; a
// new file is readable by its owner only, an existing one keeps its mode.
void WriteIniStr(const QString& section, const QString& key, const QString& value, const QString& path);

struct IniEntry
{
    QString section;
    QString key;
    QString value;
};
// Several entries in one replacement of the file: a reader sees all of them
// or none.
void WriteIniEntries(const QList<IniEntry>& entries, const QString& path);

// Strict conversion used for the seeds: empty or non-numeric text throws.
qint64 StrToInt(const QString& text);

} // namespace quorvel
