#pragma once

#include <QDialog>
#include <QString>

namespace quorvel {

class TActivation_forms final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TActivation_forms(QWidget* parent = nullptr);
    QString usernm;
    QString emails;
};

} // namespace quorvel
