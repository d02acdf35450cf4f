#include "AmountEdit.h"

#include "AmountText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

namespace quorvel {

namespace {
// Keys with Ctrl that only move, select, copy, undo or delete: every edit
// among them is judged by the validator like a typed key.
bool isEditingShortcut(const QKeyEvent* e)
{
    static const QKeySequence::StandardKey keys[] = {QKeySequence::SelectAll,
                                                     QKeySequence::Copy,
                                                     QKeySequence::Undo,
                                                     QKeySequence::Redo,
                                                     QKeySequence::MoveToNextWord,
                                                     QKeySequence::MoveToPreviousWord,
                                                     QKeySequence::SelectNextWord,
                                                     QKeySequence::SelectPreviousWord,
                                                     QKeySequence::MoveToStartOfLine,
                                                     QKeySequence::MoveToEndOfLine,
                                                     QKeySequence::SelectStartOfLine,
                                                     QKeySequence::SelectEndOfLine,
                                                     QKeySequence::DeleteStartOfWord,
                                                     QKeySequence::DeleteEndOfWord,
                                                     QKeySequence::MoveToStartOfBlock,
                                                     QKeySequence::MoveToEndOfBlock,
                                                     QKeySequence::SelectStartOfBlock,
                                                     QKeySequence::SelectEndOfBlock,
                                                     QKeySequence::Deselect};
    for (const QKeySequence::StandardKey k : keys)
        if (e->matches(k))
            return true;
    return false;
}

bool isAmountCharacter(const QString& typed)
{
    return typed.size() == 1 &&
           ((typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9')) || typed[0] == QLatin1Char('.'));
}
} // namespace

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The shape of numeric(15,2). QLineEdit judges the text each edit leaves
    // (a selection replaced, a point deleted) and takes back one that does
    // not fit. The minus only keeps a negative amount loaded from the row
    // editable; it cannot be typed.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,%1}(\\.[0-9]{0,%2})?")
                                                               .arg(AmountText::kWholeDigits)
                                                               .arg(AmountText::kDecimals)),
                                        this));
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
    return AmountText::plain(value);
}

QString AmountEdit::displayText(const QString& value)
{
    return AmountText::shown(value);
}

void AmountEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
        e->accept();
        return;
    }
    switch (e->key()) {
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
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool plainKey = mods == Qt::NoModifier;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // With Shift they select.
        if (plainKey) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        break;
    default:
        break;
    }
    if (isEditingShortcut(e) || (plainKey && isAmountCharacter(e->text())))
        QLineEdit::keyPressEvent(e);
    // Everything else (letters, minus, other shortcuts) is swallowed.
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
