#include "NewDevProg_Form.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

TNewDevProg_Forms::TNewDevProg_Forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewDevProg_Forms"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    layout->addWidget(text);
    // The opener sets the fields before the window runs: show what it handed over.
    QTimer::singleShot(
        0, this, [this, text] { text->setText(QStringLiteral("status: %1\nids: %2").arg(status).arg(ids)); });
}

} // namespace quorvel
