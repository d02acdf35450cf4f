#include "Signup_form.h"

namespace quorvel {

TSignup_forms::TSignup_forms(QWidget* parent) : QDialog(parent) {}

} // namespace quorvel
