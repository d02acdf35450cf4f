// The recovery password and the activation code: shapes over many draws.
#include "GeneratePassword.h"

#include <QSet>
#include <QtTest>

using namespace quorvel;

class TestGeneratePassword final : public QObject
{
    Q_OBJECT

private slots:
    void rulesHoldOverManyDraws()
    {
        int withCapital = 0, withExtra = 0, withDigit = 0;
        QSet<QString> seen;
        const int draws = 3000;
        for (int i = 0; i < draws; ++i) {
            const QString p = GeneratePassword(10, kAllPasswordModes);
            QCOMPARE(p.size(), 10);
            int capitals = 0, extras = 0;
            for (const QChar c : p) {
                if (c.isUpper() && QByteArray(cUpper).contains(c.toLatin1()))
                    ++capitals;
                else if (QByteArray(cExtra).contains(c.toLatin1()))
                    ++extras;
                else
                    QVERIFY2(QByteArray(cLower).contains(c.toLatin1()) ||
                                 QByteArray(cNumbers).contains(c.toLatin1()),
                             qPrintable(p));
                if (c.isDigit())
                    ++withDigit;
            }
            QVERIFY2(capitals <= 1, qPrintable(p));
            QVERIFY2(extras <= 1, qPrintable(p));
            withCapital += capitals;
            withExtra += extras;
            seen.insert(p);
        }
        // Every class shows up, and no two draws repeat.
        QVERIFY(withCapital > 0);
        QVERIFY(withExtra > 0);
        QVERIFY(withDigit > 0);
        QCOMPARE(seen.size(), draws);
    }

    void modes_data()
    {
        QTest::addColumn<int>("modes");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("alphabet");
        QTest::newRow("none") << 0 << 10 << 0 << "";
        QTest::newRow("lower only") << int(pmLower) << 12 << 12 << QString::fromLatin1(cLower);
        QTest::newRow("digits only") << int(pmNumbers) << 6 << 6 << QString::fromLatin1(cNumbers);
        // Only the once-only classes: the password ends when they are used up.
        QTest::newRow("capital and extra")
            << int(pmUpper | pmExtra) << 10 << 2 << QString::fromLatin1(cUpper) + QString::fromLatin1(cExtra);
    }
    void modes()
    {
        QFETCH(int, modes);
        QFETCH(int, length);
        QFETCH(int, maxLength);
        QFETCH(QString, alphabet);
        for (int i = 0; i < 200; ++i) {
            const QString p = GeneratePassword(length, TPasswordModes(modes));
            QVERIFY(p.size() <= maxLength);
            if (maxLength == length)
                QCOMPARE(p.size(), length);
            for (const QChar c : p)
                QVERIFY2(alphabet.contains(c), qPrintable(p));
        }
    }

    void activationCode()
    {
        bool below10000 = false;
        for (int i = 0; i < 3000; ++i) {
            const std::uint32_t code = RandomCode(5);
            QVERIFY(code < 100000);
            const QString text = QString::number(code);
            QVERIFY(text.size() >= 1 && text.size() <= 5);
            QVERIFY(text == QLatin1String("0") || !text.startsWith(QLatin1Char('0')));
            below10000 = below10000 || code < 10000;
        }
        QVERIFY(below10000);
    }
};

QTEST_MAIN(TestGeneratePassword)
#include "tst_generatepassword.moc"
