#include "ErrorGuard.h"

#include "Errors.h"
#include "MessageBoxes.h"
#include "QuarterLock.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace quorvel {

void showError(QWidget* parent, const QString& text)
{
    Msg::error(parent, text);
}

namespace {
// The input of the window that holds more characters than `length`: the
// field a "value too long" names only by its length.
QString tooLongField(QWidget* parent, int length)
{
    if (!parent)
        return {};
    for (QWidget* w : parent->window()->findChildren<QWidget*>()) {
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(w))
            text = line->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            text = plain->toPlainText();
        else
            continue;
        if (text.size() > length && !w->accessibleName().isEmpty())
            return w->accessibleName();
    }
    return {};
}
} // namespace

DbErrorText explainDbError(const DbError& e, QWidget* parent)
{
    const QString state = e.sqlState();
    // A closed quarter's refusal is already the sentence to show.
    if (QuarterLock::isClosedError(e))
        return {QuarterLock::closedText(e), e.text()};
    if (state == QLatin1String("22001")) {
        static const QRegularExpression length(QStringLiteral("varying\\((\\d+)\\)"));
        const auto m = length.match(e.text());
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        const QString field = tooLongField(parent, n);
        if (n > 0)
            return {QStringLiteral("%1 is too long: at most %2 characters.")
                        .arg(field.isEmpty() ? QStringLiteral("A value") : field)
                        .arg(n),
                    e.text()};
        return {QStringLiteral("A value is too long for its field."), e.text()};
    }
    if (state == QLatin1String("22003"))
        return {QStringLiteral("An amount or number is too large for its field."), e.text()};
    if (state == QLatin1String("22007") || state == QLatin1String("22008"))
        return {QStringLiteral("A date is not valid."), e.text()};
    if (state.startsWith(QLatin1String("22")))
        return {QStringLiteral("A value is not in the form its field needs."), e.text()};
    if (state == QLatin1String("23505"))
        return {QStringLiteral("This record exists already."), e.text()};
    if (state.startsWith(QLatin1String("23")))
        return {QStringLiteral("The database refused the values: a rule of the register was not met."),
                e.text()};
    return {e.text(), {}};
}

bool guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const DbError& e) {
        // A sentence that says what was wrong; the server's own words under "Details".
        const DbErrorText shown = explainDbError(e, parent);
        Msg::error(parent, shown.text, {}, shown.details);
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
