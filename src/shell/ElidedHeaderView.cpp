#include "ElidedHeaderView.h"

#include <QFontMetrics>
#include <QStyleOptionHeader>
#include <QTableView>

namespace quorvel {

ElidedHeaderView::ElidedHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setTextElideMode(Qt::ElideRight);
}

ElidedHeaderView* ElidedHeaderView::install(QTableView* grid)
{
    auto* header = new ElidedHeaderView(Qt::Horizontal, grid);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    grid->setHorizontalHeader(header);
    return header;
}

QString ElidedHeaderView::shownTitle(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

void ElidedHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = elided(*option, logicalIndex);
}

QString ElidedHeaderView::elided(const QStyleOptionHeader& option, int logicalIndex) const
{
    if (option.text.isEmpty() || textElideMode() == Qt::ElideNone || !model())
        return option.text;
    // The painter takes the section's own font (bold titles) over the header's.
    QFont font = this->font();
    const QVariant sectionFont = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    if (sectionFont.canConvert<QFont>())
        font = qvariant_cast<QFont>(sectionFont).resolve(font);
    QStyleOptionHeader measure(option);
    const int size = sectionSize(logicalIndex);
    measure.rect = orientation() == Qt::Horizontal ? QRect(0, 0, size, height()) : QRect(0, 0, width(), size);
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &measure, this).width();
    return QFontMetrics(font).elidedText(option.text, textElideMode(), qMax(room, 0), Qt::TextShowMnemonic);
}

} // namespace quorvel
