#include "TransactionListModel.h"

#include "DataConn.h"
#include "ErrorGuard.h"
#include "QuarterLock.h"
#include "StatusColours.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

namespace quorvel {

namespace {
// A small closed padlock, drawn so it needs no image file and follows no theme.
QIcon lockIcon()
{
    static const QIcon icon = [] {
        QPixmap pix(12, 12);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 1, 6, 7), 0, 180 * 16);
        p.drawLine(QPointF(3, 4.5), QPointF(3, 6));
        p.drawLine(QPointF(9, 4.5), QPointF(9, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRectF(1.5, 5.5, 9, 6), 1, 1);
        return QIcon(pix);
    }();
    return icon;
}
} // namespace

TransactionListModel::TransactionListModel(QObject* parent)
    : GridListModel(
          {
              {"bud_year", "Budget Year", 20, true},
              {"dev_progid", "", 0},
              {"officeid", "", 0},
              {"type_dev", "Type", 20},
              {"title_dev", "Title", 50},
              {"specific_loc", "Location", 50},
              {"mode_dev", "Mechanism", 15},
              {"num_benef", "Number of Beneficiaries", 20},
              {"appropriation", "Appropriation", 30, true},
              {"obligation", "Obligation", 30, true},
              {"disbursement", "Disbursement", 83, true},
              {"implement_period", "Implementation Period", 40, true},
              {"estimate_comp", "Estimated of Completion", 50, true},
              {"remark_status", "Remarks", 45},
              {"devs_progid", "", 0},
          },
          parent)
{
    // Under this name users' column widths are kept with the window placement.
    setObjectName(QStringLiteral("Transactions"));
    connect(this, &QAbstractItemModel::modelReset, this, &TransactionListModel::refreshClosedRows,
            Qt::QueuedConnection);
}

void TransactionListModel::refreshClosedRows()
{
    if (!DataCon || !DataCon->isConnected())
        return;
    guarded(nullptr, [this] { m_closedRows = QuarterLock::closedRows(*DataCon); });
    const int column = fieldColumn(QStringLiteral("implement_period"));
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column),
                         {Qt::DecorationRole, Qt::ToolTipRole});
}

bool TransactionListModel::isClosedRow(int row) const
{
    return !m_closedRows.isEmpty() &&
           m_closedRows.contains(fieldText(row, QStringLiteral("dev_progid")).toLongLong());
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query)
        return {};
    const QString field = m_query->fieldName(index.column());
    if ((role == Qt::DecorationRole || role == Qt::ToolTipRole) &&
        field == QLatin1String("implement_period") && isClosedRow(index.row()))
        return role == Qt::DecorationRole
                   ? QVariant(lockIcon())
                   : QVariant(QStringLiteral("This quarter is closed: the row can only be read."));
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Exact comparison: "completed" in other letter cases is not coloured.
        const StatusColours colours = statusColours(fieldText(index.row(), QStringLiteral("dis_status")));
        const QColor colour = role == Qt::BackgroundRole ? colours.background : colours.text;
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    if (role == Qt::DisplayRole) {
        if (field == QLatin1String("estimate_comp")) {
            const QDateTime when = QIdentityProxyModel::data(index, Qt::EditRole).toDateTime();
            return when.isValid() ? QLocale::c().toString(when.date(), QStringLiteral("MMM, yyyy"))
                                  : QVariant();
        }
        // Amounts as the server gives them, without grouping.
        if (field == QLatin1String("appropriation") || field == QLatin1String("obligation") ||
            field == QLatin1String("disbursement")) {
            const QString t = fieldText(index.row(), field);
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
    }
    return GridListModel::data(index, role);
}

} // namespace quorvel
