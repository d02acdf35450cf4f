// The register's mail service: sends what the database queued in its
// outbox (activation codes, recovered passwords), so that no desktop client
// ever holds the mail account or sees another person's mail.

#include "Errors.h"
#include "MailerService.h"
#include "MailerSettings.h"
#include "QuorvelVersion.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Laid out the way help2man reads it: the manual page is made from it.
const char* const kUsage = "Usage: quorvel_mailer [--ini PATH] [--once]\n"
                           "  or:  quorvel_mailer --help | --version\n"
                           "Sends the mail that the Orlena City Project Monitoring and Evaluation\n"
                           "System's database queues in its outbox (activation codes, recovered\n"
                           "passwords) through an SMTP server over implicit TLS. It connects as the\n"
                           "register's mail login, listens for new mail, and retries a refused send\n"
                           "after growing pauses (30 s, 1 min, 2 min ... at most 1 h by default).\n"
                           "Mail bodies are never printed.\n"
                           "\n"
                           "Options:\n"
                           "  --ini PATH   settings file (default /etc/quorvel/mailer.ini); it holds a\n"
                           "               password and must be readable by its owner only\n"
                           "  --once       send what is due now and exit\n"
                           "  --help       print this help and exit\n"
                           "  --version    print the version and exit\n"
                           "\n"
                           "Settings file:\n"
                           "  [Database]  Server, Port (5432), Database, User (DATABASE_mailer),\n"
                           "              Password, SSLMode, SSLRootCert\n"
                           "  [Mail]      Host, Port (465), CAFile\n"
                           "  [Retry]     FirstSeconds (30), MaxSeconds (3600)\n"
                           "\n"
                           "A lost database connection is made again, every 10 s until the\n"
                           "database is back.\n"
                           "\n"
                           "Exit status: 0 when stopped (SIGTERM, SIGINT) or when --once has worked\n"
                           "through the outbox (mail that could not be sent stays queued), 1 when the\n"
                           "settings file is wrong or the database refuses at start, 2 on a wrong\n"
                           "command line.\n";

int usageError(const QString& message)
{
    QTextStream(stderr) << "quorvel_mailer: " << message << "\n\n" << kUsage;
    return 2;
}

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    MailerService::stopRequested = true;
    const char byte = 1;
    // Nothing to do when the pipe is full: a stop is already on its way.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool catchStopSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel_mailer"));
    QString ini = QStringLiteral("/etc/quorvel/mailer.ini");
    bool once = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << kUsage;
            return 0;
        }
        if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            QTextStream(stdout) << "quorvel_mailer " << QUORVEL_VERSION << "\n";
            return 0;
        }
        if (a == QLatin1String("--once")) {
            once = true;
        } else if (a == QLatin1String("--ini")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--ini needs a value"));
            ini = args[++i];
        } else {
            return usageError(QStringLiteral("unknown argument '%1'").arg(a));
        }
    }

    if (!catchStopSignals()) {
        mailerReport(QStringLiteral("quorvel_mailer: the stop signals cannot be caught."));
        return 1;
    }
    try {
        const MailerSettings settings = MailerSettings::fromFile(ini);
        MailerService service(settings);
        service.connectToDatabase();
        if (once) {
            const Outbox::Pass pass = service.runOnce();
            mailerReport(QStringLiteral("%1 sent, %2 not sent.").arg(pass.sent).arg(pass.failed));
            return 0;
        }
        QSocketNotifier stopNotice(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&stopNotice, &QSocketNotifier::activated, &service, [&] {
            char byte = 0;
            while (::read(g_signalPipe[0], &byte, 1) > 0) {
            }
            mailerReport(QStringLiteral("Stopping."));
            service.stop();
        });
        QObject::connect(&service, &MailerService::finished, &app, &QCoreApplication::exit,
                         Qt::QueuedConnection);
        // A signal that came while connecting is not lost.
        if (MailerService::stopRequested)
            return 0;
        service.start();
        return app.exec();
    } catch (const QuorvelError& e) {
        mailerReport(QStringLiteral("quorvel_mailer: ") + e.text());
        return 1;
    }
}
