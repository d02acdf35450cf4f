#pragma once

#include <QLineEdit>

namespace quorvel {

// The amount box of the program editors: a number that fits numeric(15,2).
// Without the focus it shows "#,0.00;-#,0.00" (12,345.50); while edited, and
// as the text that is saved, it holds the plain number (12345.5). Empty, zero
// and NULL all read as "0". Digits and a point can be typed, and the usual
// keys move, select and delete; pasting, dropping and the minus sign are
// refused so the box stays numeric. Every edit is judged by the text it
// leaves (what is typed replaces the selection): one that would leave a
// second point, a third decimal or a fourteenth digit before the point is
// refused as the key is pressed. Entering the box by any way selects its
// whole text, so what is typed replaces the amount instead of joining a
// leftover "0".
class AmountEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AmountEdit)
public:
    explicit AmountEdit(QWidget* parent = nullptr);

    // Loads a value as the database gives it ("12345.50", "" for NULL).
    void setAmount(const QString& value);
    // The plain number text that is saved ("12345.5", "0").
    QString amount() const;

    // "12345.50" -> "12345.5", "" / "0.00" / "." -> "0", ".5" -> "0.5".
    static QString plainText(const QString& value);
    // "12345.5" -> "12,345.50".
    static QString displayText(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString m_plain = QStringLiteral("0");
    // The click that brought the focus selects the whole text instead of
    // placing the cursor; the rest of that click (drag, release) leaves the
    // selection alone, so typed digits replace the amount.
    bool m_selectOnPress = false;
    bool m_holdSelection = false;
};

} // namespace quorvel
