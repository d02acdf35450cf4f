#pragma once

#include "DataConn.h"

#include <QString>
#include <memory>

namespace quorvel::test {

// Server of the throwaway cluster the test script started (PGHOST, PGPORT,
// PGUSER, PGPASSWORD); always over TCP, as the client connects.
ConnectionSettings serverSettings(const QString& database = QStringLiteral("postgres"));

QString sourceDir();
QString binDir();
QString readFile(const QString& path);

// A fresh database with the schema for one test case, dropped again when
// the fixture goes. `DataCon` points at a connected data module meanwhile.
class DbFixture final
{
public:
    DbFixture();
    ~DbFixture();
    DbFixture(const DbFixture&) = delete;
    DbFixture& operator=(const DbFixture&) = delete;

    const QString& name() const { return m_name; }
    ConnectionSettings settings() const;
    TDataCon* data() const { return m_data.get(); }
    // Another client of the same database (application name as given).
    std::unique_ptr<TDataCon> connectAnother(const QString& applicationName = QStringLiteral("KOBRAN")) const;
    // Runs a script of statements on the database.
    void run(const QString& sql) const { m_data->execScript(sql); }
    // Writes a settings file whose scrambled details point at this database.
    void writeIni(const QString& path, const QString& password = {}) const;

private:
    QString m_name;
    std::unique_ptr<TDataCon> m_data;
};

} // namespace quorvel::test
