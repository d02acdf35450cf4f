#include "Activation_form.h"

namespace quorvel {

TActivation_forms::TActivation_forms(QWidget* parent) : QDialog(parent) {}

} // namespace quorvel
