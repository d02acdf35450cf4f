#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QRadioButton;
class QGridLayout;

namespace quorvel {

// The items of a long skin menu laid out in columns of at most twenty:
// each item is a radio button standing for one menu action, ticked and
// bold as its action is.
class TSkinColumns final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSkinColumns)
public:
    TSkinColumns(const QList<QAction*>& actions, QWidget* parent = nullptr);

    // Number of items in each column, left to right.
    QList<int> columnSizes() const;
    QList<QRadioButton*> buttons() const { return m_buttons; }

signals:
    // An item was chosen; the menu holding the columns should close.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void moveFocus(int from, int rowStep, int columnStep);

    QList<QRadioButton*> m_buttons;
    QGridLayout* m_grid;
};

} // namespace quorvel
