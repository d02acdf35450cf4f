// The command line's progress: nothing in the first second, then the
// percentage on stderr; Ctrl+C (SIGINT) while it is alive asks the work to
// stop instead of ending the program.
#include "ConsoleProgress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

// stderr into a file for the life of the object.
class CapturedStderr final
{
public:
    explicit CapturedStderr(const QString& path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::fopen(QFile::encodeName(path).constData(), "w");
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStderr()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        std::fclose(m_file);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

private:
    int m_saved = -1;
    FILE* m_file = nullptr;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ConsoleProgressTest final : public QObject
{
    Q_OBJECT

private slots:
    void percentageAfterOneSecond()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("err"));
        {
            CapturedStderr capture(path);
            ConsoleProgress progress(QStringLiteral("Exporting…"));
            QVERIFY(progress(10, 100));
            std::fflush(stderr);
            QCOMPARE(readAll(path), QByteArray());
            QTest::qSleep(1100);
            QVERIFY(progress(45, 100));
            QVERIFY(progress(45, 100)); // the same percentage is not written again
            QVERIFY(progress(100, 100));
        }
        QCOMPARE(readAll(path), QByteArray("\rExporting…  45 %\rExporting… 100 %\n"));
    }

    void interruptAsksToStop()
    {
        void (*before)(int) = std::signal(SIGINT, SIG_DFL);
        std::signal(SIGINT, before);
        {
            ConsoleProgress progress(QStringLiteral("Writing…"));
            QVERIFY(progress(1, 10));
            std::raise(SIGINT); // the test goes on: the handler only takes note
            QVERIFY(progress.interrupted());
            QVERIFY(!progress(2, 10));
        }
        // The former handler is back, and a new run starts uninterrupted.
        QVERIFY(std::signal(SIGINT, SIG_DFL) == before);
        std::signal(SIGINT, before);
        ConsoleProgress again(QStringLiteral("Writing…"));
        QVERIFY(again(1, 10));
    }
};

QTEST_MAIN(ConsoleProgressTest)
#include "tst_console_progress.moc"
