#pragma once

#include <QDialog>
#include <QString>

namespace quorvel {

class TSignup_forms final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSignup_forms(QWidget* parent = nullptr);
};

} // namespace quorvel
