#pragma once

#include "StatusEditorForm.h"

namespace quorvel {

// The status editor, opened from the action chooser's "Add more details".
class TMoreDetail_Forms final : public StatusEditorForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMoreDetail_Forms)
public:
    Q_INVOKABLE explicit TMoreDetail_Forms(QWidget* parent = nullptr);
};

// The status-and-amount editor a CPDO user gets on another office's row:
// the same editor with appropriation, obligation and disbursement added.
class TFullControl_forms final : public StatusEditorForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFullControl_forms)
public:
    Q_INVOKABLE explicit TFullControl_forms(QWidget* parent = nullptr);
};

} // namespace quorvel
