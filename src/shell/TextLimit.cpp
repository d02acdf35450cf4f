#include "TextLimit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>

namespace quorvel {

void limitLength(QPlainTextEdit* memo, int maxChars)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxChars] {
        const QString text = memo->toPlainText();
        if (text.size() <= maxChars)
            return;
        const int position = std::min(memo->textCursor().position(), maxChars);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(maxChars);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText(); // one edit: undo brings the longer text back whole
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

} // namespace quorvel
