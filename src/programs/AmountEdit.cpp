#include "AmountEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quorvel {

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The clipboard and drag-and-drop would bypass the key filter.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setText(displayText(m_plain));
}

void AmountEdit::setAmount(const QString& value)
{
    m_plain = plainText(value);
    setText(hasFocus() ? m_plain : displayText(m_plain));
}

QString AmountEdit::amount() const
{
    return hasFocus() ? plainText(text()) : m_plain;
}

QString AmountEdit::plainText(const QString& value)
{
    QString v = value.trimmed();
    // A negative amount cannot be typed, but one stored in the row is loaded
    // and saved as it is, not turned into 0.
    const bool negative = v.startsWith(QLatin1Char('-'));
    if (negative)
        v.remove(0, 1);
    // Only what the box itself can hold is expected here (digits and one point,
    // as the database writes a numeric); anything else reads as 0.
    const int point = v.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? v : v.left(point);
    QString frac = point < 0 ? QString() : v.mid(point + 1);
    for (const QString* part : {&whole, &frac})
        for (const QChar c : *part)
            if (!c.isDigit() || c.unicode() > 127)
                return QStringLiteral("0");
    frac = frac.left(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString plain = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    return negative && plain != QLatin1String("0") ? QLatin1Char('-') + plain : plain;
}

QString AmountEdit::displayText(const QString& value)
{
    QString plain = plainText(value);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const int point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString frac = (point < 0 ? QString() : plain.mid(point + 1)).leftJustified(2, QLatin1Char('0'));
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + QLatin1Char('.') + frac;
}

bool AmountEdit::acceptsCharacter(QChar c) const
{
    // What the text would become with the selection replaced by `c`.
    QString t = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        t.remove(pos, selectedText().size());
    }
    if (c == QLatin1Char('.'))
        return !text().contains(QLatin1Char('.'));
    if (c.unicode() < '0' || c.unicode() > '9')
        return false;
    t.insert(pos, c);
    const int point = t.indexOf(QLatin1Char('.'));
    return point < 0 || t.size() - point - 1 <= 2;
}

void AmountEdit::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods == Qt::NoModifier) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Left to the window (default button, closing, focus chain).
        e->ignore();
        return;
    default:
        break;
    }
    const QString typed = e->text();
    if (mods == Qt::NoModifier && typed.size() == 1 && acceptsCharacter(typed[0]))
        QLineEdit::keyPressEvent(e);
    // Everything else (letters, minus, paste and cut shortcuts) is swallowed.
    e->accept();
}

void AmountEdit::focusInEvent(QFocusEvent* e)
{
    setText(m_plain);
    QLineEdit::focusInEvent(e);
    // Coming back from a popup keeps the cursor where it was; a click selects
    // on its press, since the press would move the cursor again.
    if (e->reason() == Qt::MouseFocusReason)
        m_selectOnPress = true;
    else if (e->reason() != Qt::PopupFocusReason)
        selectAll();
}

void AmountEdit::focusOutEvent(QFocusEvent* e)
{
    m_selectOnPress = false;
    m_holdSelection = false;
    m_plain = plainText(text());
    setText(displayText(m_plain));
    QLineEdit::focusOutEvent(e);
}

void AmountEdit::mousePressEvent(QMouseEvent* e)
{
    if (m_selectOnPress) {
        m_selectOnPress = false;
        m_holdSelection = true;
        selectAll();
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void AmountEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (m_holdSelection) {
        e->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void AmountEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle button pastes the X selection, which would bypass the key
    // filter like any other paste.
    if (m_holdSelection || e->button() == Qt::MiddleButton) {
        m_holdSelection = false;
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void AmountEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_holdSelection = false;
    QLineEdit::mouseDoubleClickEvent(e);
}

} // namespace quorvel
