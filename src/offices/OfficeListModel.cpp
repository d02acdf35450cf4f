#include "OfficeListModel.h"

namespace quorvel {

OfficeListModel::OfficeListModel(QObject* parent)
    : GridListModel(
          {
              {"off_name", "Office", 150},
              {"officeid", "", 0},
              {"off_contact", "Contact", 40, true},
              {"head_fname", "Firstname", 50},
              {"head_mname", "Middlename", 82},
              {"head_lname", "Lastname", 82},
              {"head_ext", "Extname", 82},
              {"positions", "Position", 87},
              {"sig_display", "Signature", 82},
          },
          parent)
{
    // Under this name users' column widths are kept with the window placement.
    setObjectName(QStringLiteral("Office_list"));
}

} // namespace quorvel
