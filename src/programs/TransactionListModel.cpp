#include "TransactionListModel.h"

#include "DataConn.h"
#include "StatusColours.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLocale>

namespace quorvel {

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
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query)
        return {};
    const QString field = m_query->fieldName(index.column());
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
