#include "WorkProgress.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace quorvel {

namespace {

int g_showDelay = 500;

// Between two looks at the event queue: the window stays responsive while
// the work loses next to nothing.
constexpr int kEventsEveryMs = 40;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

void WorkProgress::setShowDelay(int milliseconds)
{
    g_showDelay = milliseconds;
}

int WorkProgress::showDelay()
{
    return g_showDelay;
}

WorkProgress::WorkProgress(QWidget* anchor, const QString& what, Mode mode)
    : m_window(anchor ? anchor->window() : nullptr), m_what(what), m_mode(mode)
{
    m_started.start();
    m_sinceEvents.start();
}

WorkProgress::~WorkProgress()
{
    if (m_panel) {
        qApp->removeEventFilter(this);
        if (m_window)
            m_window->removeEventFilter(this);
        delete m_panel;
    }
}

void WorkProgress::show()
{
    if (!m_window)
        return;
    m_panel = new QFrame(m_window);
    m_panel->setObjectName(QString::fromLatin1(kPanelName));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    m_panel->setAccessibleName(m_what);
    m_label = new QLabel(m_what, m_panel);
    m_bar = new QProgressBar(m_panel);
    m_bar->setAccessibleName(m_what);
    m_bar->setRange(0, 100);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), m_panel);
    m_cancelButton->setObjectName(QStringLiteral("workProgressCancel"));
    m_cancelButton->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancelButton->setEnabled(false);
        m_label->setText(QStringLiteral("Cancelling…"));
    });
    auto* row = new QHBoxLayout(m_panel);
    row->addWidget(m_label);
    row->addWidget(m_bar, 1);
    row->addWidget(m_cancelButton);
    placePanel();
    m_panel->show();
    m_panel->raise();
    m_window->installEventFilter(this);
    if (m_mode == Mode::Inline)
        qApp->installEventFilter(this);
}

void WorkProgress::placePanel()
{
    if (!m_panel || !m_window)
        return;
    const int height = m_panel->sizeHint().height();
    const int margin = 8;
    // Above the bars of other work already showing (a preview being laid
    // out while its PDF is saved).
    int below = 0;
    for (QFrame* other : m_window->findChildren<QFrame*>(QString::fromLatin1(kPanelName)))
        if (other != m_panel && other->isVisible() &&
            other->y() <= m_window->height() - (below + 1) * (height + margin))
            ++below;
    m_panel->setGeometry(margin, m_window->height() - (below + 1) * (height + margin),
                         m_window->width() - 2 * margin, height);
}

bool WorkProgress::step(qint64 done, qint64 total)
{
    if (!m_panel && m_started.elapsed() >= g_showDelay) {
        show();
        // Painted at once, and "Cancel" answers from the start.
        if (m_mode == Mode::Inline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_sinceEvents.restart();
    }
    if (m_bar && total > 0)
        m_bar->setValue(int(std::min<qint64>(100, done * 100 / total)));
    if (m_panel && m_mode == Mode::Inline && (m_sinceEvents.elapsed() >= kEventsEveryMs || done >= total)) {
        m_sinceEvents.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return !m_cancelled;
}

bool WorkProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        placePanel();
    if (m_mode != Mode::Inline || !isUserInput(event->type()))
        return false;
    // Only "Cancel" takes input while the work runs.
    // Events reach the platform window first and then its widgets: held off
    // at the widgets, so that "Cancel" still gets its click.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == m_cancelButton)
        return false;
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace quorvel
