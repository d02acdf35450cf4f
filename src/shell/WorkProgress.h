#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quorvel {

// Long work on the user-interface thread (an export, a PDF, printing, a
// large preview) tells its progress here. Past a short delay a bar with
// "Cancel" appears at the foot of the window; meanwhile the window keeps
// painting and resizing, while clicks and keys other than on "Cancel" are
// held off so that no second piece of work starts inside the first.
class WorkProgress final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkProgress)
public:
    enum class Mode {
        // The work runs inside the caller: step() lets the window paint and
        // holds off other input.
        Inline,
        // The work runs between events already (a preview laid out in
        // slices): the bar only shows how far it is.
        Background,
    };

    // `anchor`: a widget of the window the bar shows in; `what`: the bar's
    // text ("Exporting…").
    WorkProgress(QWidget* anchor, const QString& what, Mode mode = Mode::Inline);
    ~WorkProgress() override;

    // `done` of `total` steps; false once "Cancel" was pressed.
    bool step(qint64 done, qint64 total);
    bool cancelled() const { return m_cancelled; }
    // The bar as it shows (null until it does).
    QFrame* panel() const { return m_panel; }

    // How long work runs before the bar shows (ms); tests set 0.
    static void setShowDelay(int milliseconds);
    static int showDelay();
    static constexpr const char* kPanelName = "workProgressPanel";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void placePanel();

    QPointer<QWidget> m_window;
    QString m_what;
    Mode m_mode = Mode::Inline;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    QPointer<QFrame> m_panel;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_cancelled = false;
};

} // namespace quorvel
