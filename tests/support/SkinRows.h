#pragma once

#include "SkinManager.h"

#include <QtTest>

namespace quorvel::test {

// Data rows "name", "folder" for every embedded skin and every skin shipped
// in the source tree's Skins folder.
inline void addEverySkinRow()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    for (const QString& n : TSkinManager::embeddedSkinNames())
        QTest::newRow(qPrintable(n)) << n << QString();
    const QString shipped = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/Skins");
    for (const char* n : {"Graphite", "Meadow", "Harbour"})
        QTest::newRow(n) << QString::fromLatin1(n) << shipped;
}

} // namespace quorvel::test
