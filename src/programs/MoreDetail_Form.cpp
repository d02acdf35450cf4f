#include "MoreDetail_Form.h"

namespace quorvel {

TMoreDetail_Forms::TMoreDetail_Forms(QWidget* parent) : StatusEditorForm(false, parent)
{
    setObjectName(QStringLiteral("TMoreDetail_Forms"));
}

TFullControl_forms::TFullControl_forms(QWidget* parent) : StatusEditorForm(true, parent)
{
    setObjectName(QStringLiteral("TFullControl_forms"));
}

} // namespace quorvel
