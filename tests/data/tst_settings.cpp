// Settings file rules and the scrambling of the connection details.
#include "DecryptStr.h"
#include "Errors.h"
#include "IniFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

class TestSettings final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("System_Control.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    void readRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer"); // ReadIniInteger with default 7

        QTest::newRow("plain") << QByteArray("[Control]\nTop=12\n") << "Control"
                               << "Top"
                               << "12" << 12;
        QTest::newRow("case-insensitive names") << QByteArray("[control]\nTOP=5\n") << "Control"
                                                << "top"
                                                << "5" << 5;
        QTest::newRow("blanks around value") << QByteArray("[Control]\nTop =  42  \n") << "Control"
                                             << "Top"
                                             << "42" << 42;
        QTest::newRow("crlf and bom") << QByteArray("\xEF\xBB\xBF[Control]\r\nLeft=-3\r\n") << "Control"
                                      << "Left"
                                      << "-3" << -3;
        QTest::newRow("not a number") << QByteArray("[Control]\nSkinActive=yes\n") << "Control"
                                      << "SkinActive"
                                      << "yes" << -1;
        QTest::newRow("empty value gives default") << QByteArray("[Control]\nWidth=\n") << "Control"
                                                   << "Width"
                                                   << "" << 7;
        QTest::newRow("missing key") << QByteArray("[Control]\nTop=1\n") << "Control"
                                     << "Left"
                                     << "" << 7;
        QTest::newRow("missing section") << QByteArray("[Other]\nTop=1\n") << "Control"
                                         << "Top"
                                         << "" << 7;
        QTest::newRow("garbage lines and unknown sections")
            << QByteArray(
                   "junk without equals\n[[broken\n;comment\n[Zed]\nq=1\n[Control]\nHeight=600\nnoise\n")
            << "Control"
            << "Height"
            << "600" << 600;
        QTest::newRow("SkinActive=2 is not 1") << QByteArray("[Control]\nSkinActive=2\n") << "Control"
                                               << "SkinActive"
                                               << "2" << 2;
    }
    void readRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, integer);
        const QString path = write(content);
        QCOMPARE(ReadIniString(section, key, path), text);
        QCOMPARE(ReadIniInteger(section, key, 7, path), integer);
    }

    void missingFileHasNoEntries()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.ini"));
        QCOMPARE(ReadIniString(QStringLiteral("Control"), QStringLiteral("Top"), path), QString());
        QCOMPARE(ReadIniInteger(QStringLiteral("Control"), QStringLiteral("Top"), -1, path), -1);
        QCOMPARE(ReadIniInteger(QStringLiteral("Control"), QStringLiteral("SkinActive"), 1, path), 1);
    }

    void writeKeepsOtherEntriesAndIsSeenAtOnce()
    {
        const QString path = write("[Sql_config]\n1=77\nPassword=abc\n[upControl]\nversion=1.0\n");
        WriteIniStr(QStringLiteral("upControl"), QStringLiteral("versionup"), QStringLiteral("1.2"), path);
        WriteIniStr(QStringLiteral("Control"), QStringLiteral("Top"), QStringLiteral("30"), path);
        WriteIniStr(QStringLiteral("control"), QStringLiteral("top"), QStringLiteral("31"), path);
        QCOMPARE(ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("1"), path),
                 QStringLiteral("77"));
        QCOMPARE(ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Password"), path),
                 QStringLiteral("abc"));
        QCOMPARE(ReadIniString(QStringLiteral("upControl"), QStringLiteral("versionup"), path),
                 QStringLiteral("1.2"));
        QCOMPARE(ReadIniInteger(QStringLiteral("Control"), QStringLiteral("Top"), -1, path), 31);
        // No caching: another program's change shows at the next read.
        write("[Control]\nTop=99\n");
        QCOMPARE(ReadIniInteger(QStringLiteral("Control"), QStringLiteral("Top"), -1, path), 99);
    }

    void writeCreatesTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.ini"));
        WriteIniStr(QStringLiteral("Control"), QStringLiteral("SkinName"),
                    QStringLiteral("Notes Leather (internal)"), path);
        QCOMPARE(ReadIniString(QStringLiteral("Control"), QStringLiteral("SkinName"), path),
                 QStringLiteral("Notes Leather (internal)"));
    }

    void refusedWriteThrows()
    {
        QVERIFY_THROWS_EXCEPTION(
            IniWriteError, WriteIniStr(QStringLiteral("Control"), QStringLiteral("Top"), QStringLiteral("1"),
                                       QStringLiteral("/proc/no/such/dir/System_Control.ini")));
    }

    void strictSeedConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("number") << "4711" << true << qint64(4711);
        QTest::newRow("negative") << "-5" << true << qint64(-5);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("text") << "abc" << false << qint64(0);
        QTest::newRow("mixed") << "12x" << false << qint64(0);
    }
    void strictSeedConversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        if (valid)
            QCOMPARE(StrToInt(text), value);
        else
            QVERIFY_THROWS_EXCEPTION(ConversionError, StrToInt(text));
    }

    void scrambling_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<qint64>("seed");
        QTest::newRow("server") << "db.city.local" << qint64(815);
        QTest::newRow("password with symbols") << "p@ss'w\"rd=[x];#" << qint64(65535);
        QTest::newRow("latin-1 bytes") << QString::fromLatin1("\xe9t\xe9\x01\xff") << qint64(0);
        QTest::newRow("long") << QString(500, QLatin1Char('a')) << qint64(12345);
    }
    void scrambling()
    {
        QFETCH(QString, plain);
        QFETCH(qint64, seed);
        const QString scrambled = EncryptStr(plain, seed);
        QCOMPARE(scrambled.size(), plain.size());
        QCOMPARE(DecryptStr(scrambled, seed), plain);
        // What is written survives the file: no blanks, controls, '=' or brackets.
        const QString path = write("");
        WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("Password"), scrambled, path);
        QCOMPARE(
            DecryptStr(ReadIniString(QStringLiteral("Sql_config"), QStringLiteral("Password"), path), seed),
            plain);
    }

    void decryptEdgeCases()
    {
        QCOMPARE(DecryptStr(QString(), 1), QString());
        QCOMPARE(DecryptStr(QString(), 99999), QString());
        const QString s = EncryptStr(QStringLiteral("secret"), 1);
        // Only the low 16 bits of the seed count.
        QCOMPARE(DecryptStr(s, 65537), DecryptStr(s, 1));
        QCOMPARE(DecryptStr(s, 1 + (qint64(7) << 32)), QStringLiteral("secret"));
        // Only the low byte of each character counts.
        QString high = s;
        for (QChar& c : high)
            c = QChar(ushort((c.unicode() & 0xFF) | 0x4200));
        QCOMPARE(DecryptStr(high, 1), QStringLiteral("secret"));
        QVERIFY(DecryptStr(s, 2) != QStringLiteral("secret"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
