#include "ConsoleProgress.h"

#include <csignal>
#include <cstdio>

namespace quorvel {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

} // namespace

ConsoleProgress::ConsoleProgress(const QString& what) : m_what(what)
{
    g_interrupted = 0;
    m_previousHandler = std::signal(SIGINT, onInterrupt);
    m_clock.start();
}

ConsoleProgress::~ConsoleProgress()
{
    std::signal(SIGINT, m_previousHandler == SIG_ERR ? SIG_DFL : m_previousHandler);
    if (m_shown >= 0) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
}

bool ConsoleProgress::interrupted() const
{
    return g_interrupted != 0;
}

bool ConsoleProgress::operator()(qint64 done, qint64 total)
{
    if (m_clock.elapsed() > 1000 && total > 0) {
        const int percent = int(done * 100 / total);
        if (percent != m_shown) {
            m_shown = percent;
            std::fprintf(stderr, "\r%s %3d %%", m_what.toLocal8Bit().constData(), percent);
            std::fflush(stderr);
        }
    }
    return g_interrupted == 0;
}

} // namespace quorvel
