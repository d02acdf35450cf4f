#include "ForgotPass_form.h"

namespace quorvel {

TForgotPass_forms::TForgotPass_forms(QWidget* parent) : QDialog(parent) {}

} // namespace quorvel
