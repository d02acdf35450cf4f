#include "MoreDetail_Form.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

TFullControl_forms::TFullControl_forms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FullControl_forms"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    layout->addWidget(text);
    // The opener sets the fields before the window runs: show what it handed over.
    QTimer::singleShot(0, this, [this, text] {
        text->setText(QStringLiteral("ex_years: %1\nids: %2\nsub_ids: %3").arg(ex_years, ids, sub_ids));
    });
}

} // namespace quorvel
