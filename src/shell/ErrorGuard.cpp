#include "ErrorGuard.h"

#include "Errors.h"
#include "MessageBoxes.h"

namespace quorvel {

void showError(QWidget* parent, const QString& text)
{
    Msg::error(parent, text);
}

bool guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const QuorvelError& e) {
        showError(parent, e.text());
    } catch (const std::exception& e) {
        showError(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(parent, QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace quorvel
