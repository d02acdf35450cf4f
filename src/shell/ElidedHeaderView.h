#pragma once

#include <QHeaderView>

class QTableView;

namespace quorvel {

// A grid's column header that shortens a title with "…" where its column is
// too narrow for it. Style sheets paint header labels without eliding them,
// so the title is cut here, to the label's room and in the font it is
// painted with (the bold title font), before any style sees it.
class ElidedHeaderView final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedHeaderView)
public:
    explicit ElidedHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Replaces the grid's column header, keeping the settings a grid gives its own.
    static ElidedHeaderView* install(QTableView* grid);

    // The title of a section as it is painted at the section's current size.
    QString shownTitle(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    QString elided(const QStyleOptionHeader& option, int logicalIndex) const;
};

} // namespace quorvel
