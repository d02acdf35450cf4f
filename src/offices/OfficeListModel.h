#pragma once

#include "GridListModel.h"

namespace quorvel {

// The office grid's view of `Office_list`: its columns and titles.
class OfficeListModel final : public GridListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeListModel)
public:
    explicit OfficeListModel(QObject* parent = nullptr);
};

} // namespace quorvel
