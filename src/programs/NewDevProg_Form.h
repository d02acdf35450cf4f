#pragma once

#include <QDialog>

namespace quorvel {

// The program entry form (stand-in until the real form is merged).
class TNewDevProg_Forms final : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNewDevProg_Forms(QWidget* parent = nullptr);
    QString status;
    qint64 ids = 0;
};

} // namespace quorvel
