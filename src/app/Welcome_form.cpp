#include "Welcome_form.h"

#include "AsyncAwait.h"
#include "DataConn.h"
#include "Login_form.h"
#include "MemoryTrim.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "StartUpWork.h"
#include "quorvelSystem_app.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvel {

QPointer<TWelcome_forms> Welcome_forms;

TWelcome_forms::TWelcome_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Welcome_forms"));
    // Nothing to close, minimise or maximise it by: window managers add those
    // buttons to any title bar, so the window has none, only a thin border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    setFixedSize(333, 44);
    setCursor(Qt::WaitCursor);
    setAccessibleName(QStringLiteral("Starting"));

    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    border->setFrameShadow(QFrame::Plain);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);
    auto* layout = new QVBoxLayout(border);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    m_progressBar = new QProgressBar(border);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setRange(0, 0); // marquee: a block running back and forth
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(17);
    m_progressBar->setAccessibleName(QStringLiteral("Loading"));
    layout->addWidget(m_progressBar);
    m_progressLabel = new QLabel(border);
    m_progressLabel->setObjectName(QStringLiteral("sLabel1"));
    QFont f = m_progressLabel->font();
    f.setItalic(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    m_progressLabel->setFont(f);
    m_progressLabel->setAccessibleName(QStringLiteral("Progress"));
    layout->addWidget(m_progressLabel);
}

void TWelcome_forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return;
    m_activated = true;
    trimMemory();
    // The work starts once the window is up, as a message to itself.
    QMetaObject::invokeMethod(this, &TWelcome_forms::UMMyMessage, Qt::QueuedConnection);
}

void TWelcome_forms::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) { // the work cannot be stopped halfway
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TWelcome_forms::closeEvent(QCloseEvent* e)
{
    if (!m_done && !TMainForm::terminating()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TWelcome_forms::UMMyMessage()
{
    if (!DataCon || DataCon->con_stat != QLatin1String("ok"))
        return;
    const QPointer<TWelcome_forms> self(this);
    const StartUpWork work(session().IniName, QCoreApplication::applicationDirPath());
    TDataCon* data = DataCon;
    const QString currentversion = data->currentversion;
    const QString apps = data->apps;
    AsyncAwait(
        [this, data, work, currentversion, apps] {
            // The text is made here and handed to the label on its own thread.
            // The warm-up and the update check share one round trip.
            const QString version =
                StartUpWork::warmUpAndFindUpdate(*data, currentversion, [this](const QString& text) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, text] {
                            m_progressLabel->setText(text);
                            emit progressShown(text);
                        },
                        Qt::QueuedConnection);
                });
            work.recordUpdate(version, apps);
        },
        [self] {
            if (self)
                self->startUpCompletion();
        },
        [self](const QString& text) {
            if (self)
                self->startUpFailed(text);
        });
}

void TWelcome_forms::startUpCompletion()
{
    query_load = QStringLiteral("ok");
    m_done = true;
    hide();
    done(QDialog::Accepted);
    // The sign-in runs inside this completion: the start-up window's display
    // returns only once the sign-in window has closed.
    auto* login = new TLogin_forms();
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->exec();
}

void TWelcome_forms::startUpFailed(const QString& text)
{
    m_done = true;
    Msg::error(this,
               QStringLiteral("The program could not start:\n%1\n\nPlease contact your System Administrator!")
                   .arg(text),
               QStringLiteral("Start-up error"));
    hide();
    done(QDialog::Rejected);
    if (DataCon)
        DataCon->close();
    TMainForm::terminateApplication();
}

void showWelcome(QWidget* mainWindow)
{
    if (Welcome_forms)
        return;
    auto* welcome = new TWelcome_forms(mainWindow);
    welcome->setAttribute(Qt::WA_DeleteOnClose);
    Welcome_forms = welcome;
    welcome->exec();
    trimMemory();
}

} // namespace quorvel
