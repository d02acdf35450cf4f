#pragma once

#include <QDialog>
#include <QString>

namespace quorvel {

class TForgotPass_forms final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForgotPass_forms(QWidget* parent = nullptr);
};

} // namespace quorvel
