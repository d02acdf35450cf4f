#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace quorvel {

// The start-up window: a moving bar while every query runs once and the
// update check is made on a pool thread; then the sign-in window.
class TWelcome_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWelcome_forms)
public:
    explicit TWelcome_forms(QWidget* parent = nullptr);

    // Set to "ok" when the start-up work has completed.
    QString query_load;

signals:
    // A progress text has reached the label.
    void progressShown(const QString& text);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void UMMyMessage();
    void startUpCompletion();
    void startUpFailed(const QString& text);

    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;

    bool m_activated = false;
    bool m_done = false;
};

// The start-up window of the run, while it exists.
extern QPointer<TWelcome_forms> Welcome_forms;

// Shows the start-up window modally over `mainWindow` (unless one is
// already up). Returns once the sign-in that follows it has closed.
void showWelcome(QWidget* mainWindow);

} // namespace quorvel
