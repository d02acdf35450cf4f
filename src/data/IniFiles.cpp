#include "IniFiles.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <climits>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace quorvel {
namespace {

// The file is read as bytes: SimpleIni skips a UTF-8 BOM, accepts CRLF and
// ignores lines it cannot parse, which is what a hand-edited file needs.
bool load(CSimpleIniA& ini, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    return ini.LoadData(data.constData(), static_cast<size_t>(data.size())) == SI_OK;
}

bool parseDecimal(const QString& text, qint64& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

} // namespace

QString ReadIniString(const QString& section, const QString& key, const QString& path)
{
    CSimpleIniA ini(/*isUtf8=*/true);
    if (!load(ini, path))
        return {};
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const char* v = ini.GetValue(s.constData(), k.constData(), nullptr);
    return v ? QString::fromUtf8(v).trimmed() : QString();
}

int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& path)
{
    const QString text = ReadIniString(section, key, path);
    if (text.isEmpty())
        return defaultValue;
    qint64 v = 0;
    if (!parseDecimal(text, v) || v < INT_MIN || v > INT_MAX)
        return -1;
    return static_cast<int>(v);
}

void WriteIniStr(const QString& section, const QString& key, const QString& value, const QString& path)
{
    WriteIniEntries({{section, key, value}}, path);
}

void WriteIniEntries(const QList<IniEntry>& entries, const QString& path)
{
    CSimpleIniA ini(/*isUtf8=*/true);
    const bool existed = QFileInfo::exists(path);
    load(ini, path); // a missing file is a file with no entries
    for (const IniEntry& e : entries) {
        const QByteArray s = e.section.toUtf8();
        const QByteArray k = e.key.toUtf8();
        const QByteArray v = e.value.toUtf8();
        ini.SetValue(s.constData(), k.constData(), v.constData());
    }

    std::string out;
    if (ini.Save(out) != SI_OK)
        throw IniWriteError(QStringLiteral("Cannot write the settings file %1").arg(path));
    // Written whole through a temporary file, so a failed write never leaves
    // a half file behind for the next start.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    // The file holds the scrambled database password: a new one is the
    // owner's alone (the temporary file's mode is what the rename keeps).
    if (ok && !existed)
        ok = f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok || f.write(out.data(), static_cast<qint64>(out.size())) < 0 || !f.commit())
        throw IniWriteError(
            QStringLiteral("Cannot write the settings file %1: %2").arg(path, f.errorString()));
}

qint64 StrToInt(const QString& text)
{
    qint64 v = 0;
    if (!parseDecimal(text, v))
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace quorvel
