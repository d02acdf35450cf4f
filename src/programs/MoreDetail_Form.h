#pragma once

#include <QDialog>

namespace quorvel {

// The status-and-amount editor (stand-in until the real editors are merged).
class TFullControl_forms final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFullControl_forms(QWidget* parent = nullptr);
    QString ex_years;
    QString ids;
    QString sub_ids;
};

} // namespace quorvel
