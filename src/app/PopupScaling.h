#pragma once

#include <QFrame>

class QPushButton;
class QToolButton;

namespace quorvel {

class TSkinManager;
class TScaleTrackBar;

// The "Change DPI" popup: auto scaling by the platform, or a custom pixels
// per inch value chosen on the track bar. The choice lasts for the run.
class TPopupScalings final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPopupScalings)
public:
    // `dpiButton` is the main window's "Change DPI" button, whose caption
    // follows the choice.
    TPopupScalings(TSkinManager* manager, QToolButton* dpiButton, QWidget* parent = nullptr);

    // Shows the popup with its top-left corner at `point` (global).
    void showAt(const QPoint& point);

    QPushButton* autoButton() const { return m_auto; }
    QPushButton* customButton() const { return m_custom; }
    TScaleTrackBar* slider() const { return m_track; }

    // The handlers, public so the rules can be exercised without a mouse.
    void FormShow();
    void onChoiceClicked(QPushButton* sender);
    void onSliderMoved(int position);
    void onSliderReleased();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void markChosen(bool customChosen);

    TSkinManager* m_manager;
    QToolButton* m_dpiButton;
    QPushButton* m_auto;
    QPushButton* m_custom;
    TScaleTrackBar* m_track;
};

} // namespace quorvel
