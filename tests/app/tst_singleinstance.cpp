// One running copy: a second process asks the first to come forward and ends.
#include "SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

using namespace quorvel;

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private slots:
    void secondProcessRaisesTheFirst()
    {
        const QString key = QStringLiteral("test|") + QUuid::createUuid().toString();
        SingleInstance first(key);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), key});
        QVERIFY(second.waitForStarted());
        // The child answers with its exit code while this process serves its socket.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 3); // "not the first"
        QTRY_COMPARE(raised.count(), 1);
    }

    void lockIsFreedWithTheProcess()
    {
        const QString key = QStringLiteral("test|") + QUuid::createUuid().toString();
        {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), key});
            QVERIFY(child.waitForFinished(20000));
            QCOMPARE(child.exitCode(), 0); // it was first, then ended
        }
        SingleInstance later(key);
        QVERIFY(later.claim());
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(QString::fromUtf8(argv[2]));
        return instance.claim() ? 0 : 3;
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
