// The amount box: what it shows, what it saves, which keys it takes.
#include "AmountEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvel;

class TestAmountEdit final : public QObject
{
    Q_OBJECT

    // A window with the box and a second input to move the focus to.
    struct Window
    {
        QWidget w;
        AmountEdit* box = new AmountEdit;
        QLineEdit* other = new QLineEdit;
        Window()
        {
            auto* l = new QVBoxLayout(&w);
            l->addWidget(box);
            l->addWidget(other);
            w.show();
            w.activateWindow();
        }
        bool focusBox()
        {
            box->setFocus();
            return QTest::qWaitForWindowActive(&w) && QTest::qWaitFor([&] { return box->hasFocus(); });
        }
        bool leaveBox()
        {
            other->setFocus();
            return QTest::qWaitFor([&] { return !box->hasFocus(); });
        }
    };

    // A point inside `box` where a click puts the cursor before character `pos`.
    static QPoint xOfPosition(QLineEdit* box, int pos)
    {
        const int y = box->height() / 2;
        for (int x = 0; x < box->width(); ++x) {
            if (box->cursorPositionAt(QPoint(x, y)) == pos)
                return QPoint(x, y);
        }
        return QPoint(pos == 0 ? 0 : box->width() - 1, y);
    }

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("shown");
        QTest::newRow("numeric from the server") << "12345.50"
                                                 << "12345.5"
                                                 << "12,345.50";
        QTest::newRow("NULL") << ""
                              << "0"
                              << "0.00";
        QTest::newRow("zero") << "0.00"
                              << "0"
                              << "0.00";
        QTest::newRow("thousands") << "1234.5"
                                   << "1234.5"
                                   << "1,234.50";
        QTest::newRow("upper limit") << "9999999999.99"
                                     << "9999999999.99"
                                     << "9,999,999,999.99";
        QTest::newRow("millions, whole") << "1000000"
                                         << "1000000"
                                         << "1,000,000.00";
        QTest::newRow("three digits") << "100"
                                      << "100"
                                      << "100.00";
        QTest::newRow("point first") << ".5"
                                     << "0.5"
                                     << "0.50";
        QTest::newRow("trailing point") << "12."
                                        << "12"
                                        << "12.00";
        QTest::newRow("leading zeros") << "007.05"
                                       << "7.05"
                                       << "7.05";
        QTest::newRow("negative from the server") << "-1234.50"
                                                  << "-1234.5"
                                                  << "-1,234.50";
        QTest::newRow("negative zero") << "-0.00"
                                       << "0"
                                       << "0.00";
    }
    void texts()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, plain);
        QFETCH(QString, shown);
        AmountEdit box;
        box.setAmount(loaded);
        QCOMPARE(box.amount(), plain);
        QCOMPARE(box.text(), shown);
        QCOMPARE(AmountEdit::displayText(loaded), shown);
    }

    void focusSwitchesBetweenPlainAndFormatted()
    {
        Window win;
        win.box->setAmount(QStringLiteral("1234.5"));
        QCOMPARE(win.box->text(), QStringLiteral("1,234.50"));
        QVERIFY(win.focusBox());
        QCOMPARE(win.box->text(), QStringLiteral("1234.5"));
        win.box->selectAll();
        QTest::keyClicks(win.box, QStringLiteral("12345.5"));
        QCOMPARE(win.box->amount(), QStringLiteral("12345.5"));
        QVERIFY(win.leaveBox());
        QCOMPARE(win.box->text(), QStringLiteral("12,345.50"));
        QCOMPARE(win.box->amount(), QStringLiteral("12345.5"));

        // Emptied by the user: saved as 0.
        QVERIFY(win.focusBox());
        win.box->selectAll();
        QTest::keyClick(win.box, Qt::Key_Backspace);
        QCOMPARE(win.box->text(), QString());
        QVERIFY(win.leaveBox());
        QCOMPARE(win.box->amount(), QStringLiteral("0"));
        QCOMPARE(win.box->text(), QStringLiteral("0.00"));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        QTest::newRow("digits and a point") << "12.5"
                                            << "12.5";
        QTest::newRow("second point refused") << "12.5."
                                              << "12.5";
        QTest::newRow("letters refused") << "1a2b"
                                         << "12";
        QTest::newRow("minus refused") << "-5"
                                       << "5";
        QTest::newRow("third decimal refused") << "1.234"
                                               << "1.23";
        QTest::newRow("comma and blank refused") << "1,0 0"
                                                 << "100";
    }
    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, result);
        Window win;
        win.box->setAmount({});
        QVERIFY(win.focusBox());
        win.box->selectAll();
        QTest::keyClick(win.box, Qt::Key_Backspace);
        QTest::keyClicks(win.box, keys);
        QCOMPARE(win.box->text(), result);
    }

    // Whatever way a part of the amount is selected, what is typed replaces
    // it, and the rules (one point, two decimals, thirteen whole digits) are
    // those of the text that will remain, not of the text shown.
    void typingOverASelection_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("selection"); // how the part is selected
        QTest::addColumn<int>("from");          // the selected characters [from, to)
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("amount");
        const QList<QPair<const char*, QString>> ways = {{"Ctrl+A", QStringLiteral("ctrl+a")},
                                                         {"mouse drag", QStringLiteral("drag")},
                                                         {"Shift+arrows", QStringLiteral("shift")}};
        for (const auto& w : ways) {
            QTest::addRow("%s: 5 over 4321.5", w.first) << "4321.5" << w.second << 0 << 6 << "5"
                                                        << "5";
            QTest::addRow("%s: .25 over 0.5", w.first) << "0.5" << w.second << 0 << 3 << ".25"
                                                       << "0.25";
        }
        QTest::newRow("drag: .75 over the decimals .5") << "4321.5"
                                                        << "drag" << 4 << 6 << ".75"
                                                        << "4321.75";
        QTest::newRow("Shift+arrows: .75 over the decimals .5") << "4321.5"
                                                                << "shift" << 4 << 6 << ".75"
                                                                << "4321.75";
        QTest::newRow("Shift+arrows: 9 over the middle 32") << "4321.5"
                                                            << "shift" << 1 << 3 << "9"
                                                            << "491.5";
    }
    void typingOverASelection()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, selection);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, keys);
        QFETCH(QString, amount);
        Window win;
        win.box->setAmount(loaded);
        QVERIFY(win.focusBox());
        QCOMPARE(win.box->text(), loaded);
        if (selection == QLatin1String("ctrl+a")) {
            // First away from the whole selection the box starts with.
            QTest::keyClick(win.box, Qt::Key_End);
            QVERIFY(!win.box->hasSelectedText());
            QTest::keyClick(win.box, Qt::Key_A, Qt::ControlModifier);
        } else if (selection == QLatin1String("drag")) {
            const QPoint start = xOfPosition(win.box, from);
            const QPoint end = xOfPosition(win.box, to);
            QTest::mousePress(win.box, Qt::LeftButton, {}, start);
            QTest::mouseMove(win.box, (start + end) / 2);
            QTest::mouseMove(win.box, end);
            QTest::mouseRelease(win.box, Qt::LeftButton, {}, end);
        } else {
            QTest::keyClick(win.box, Qt::Key_Home);
            for (int i = 0; i < from; ++i)
                QTest::keyClick(win.box, Qt::Key_Right);
            for (int i = from; i < to; ++i)
                QTest::keyClick(win.box, Qt::Key_Right, Qt::ShiftModifier);
        }
        QCOMPARE(win.box->selectedText(), loaded.mid(from, to - from));
        QTest::keyClicks(win.box, keys);
        QVERIFY(win.leaveBox());
        QCOMPARE(win.box->amount(), amount);
    }

    // numeric(15,2): a key that would make more than 13 whole digits or more
    // than 2 decimals is refused as it is pressed, whether it types a digit,
    // types a point or deletes one.
    void columnLimitsAsTyped_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<int>("cursor");   // where the keys start; -1: the end
        QTest::addColumn<QString>("keys"); // "<" Backspace, ">" Delete
        QTest::addColumn<QString>("text");
        QTest::newRow("14th whole digit") << "" << -1 << "12345678901234"
                                          << "1234567890123";
        QTest::newRow("13 whole digits and 2 decimals") << "" << -1 << "1234567890123.456"
                                                        << "1234567890123.45";
        QTest::newRow("14th whole digit before the point") << "1234567890123.5" << 0 << "9"
                                                           << "1234567890123.5";
        QTest::newRow("point leaving 4 decimals") << "12345" << 1 << "."
                                                  << "12345";
        QTest::newRow("point leaving 2 decimals") << "12345" << 3 << "."
                                                  << "123.45";
        QTest::newRow("Backspace on the point: 15 whole digits") << "1234567890123.45" << 14 << "<"
                                                                 << "1234567890123.45";
        QTest::newRow("Delete on the point: 15 whole digits") << "1234567890123.45" << 13 << ">"
                                                              << "1234567890123.45";
        QTest::newRow("Backspace on the point: 4 whole digits") << "12.34" << 3 << "<"
                                                                << "1234";
    }
    void columnLimitsAsTyped()
    {
        QFETCH(QString, loaded);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        Window win;
        win.box->setAmount(loaded);
        QVERIFY(win.focusBox());
        if (loaded.isEmpty())
            QTest::keyClick(win.box, Qt::Key_Backspace);
        win.box->deselect();
        win.box->setCursorPosition(cursor < 0 ? win.box->text().size() : cursor);
        for (const QChar c : keys) {
            if (c == QLatin1Char('<'))
                QTest::keyClick(win.box, Qt::Key_Backspace);
            else if (c == QLatin1Char('>'))
                QTest::keyClick(win.box, Qt::Key_Delete);
            else
                QTest::keyClicks(win.box, QString(c));
        }
        QCOMPARE(win.box->text(), text);
    }

    void nonAsciiDigitRefused()
    {
        Window win;
        QVERIFY(win.focusBox());
        win.box->clear();
        // ARABIC-INDIC DIGIT THREE is a digit to Unicode but not to the server.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u0663"));
        QApplication::sendEvent(win.box, &press);
        QCOMPARE(win.box->text(), QString());
    }

    void backspaceAndPointAfterDeletingIt()
    {
        Window win;
        QVERIFY(win.focusBox());
        win.box->clear();
        QTest::keyClicks(win.box, QStringLiteral("12.5"));
        QTest::keyClick(win.box, Qt::Key_Backspace);
        QTest::keyClick(win.box, Qt::Key_Backspace);
        QCOMPARE(win.box->text(), QStringLiteral("12"));
        QTest::keyClicks(win.box, QStringLiteral(".75"));
        QCOMPARE(win.box->text(), QStringLiteral("12.75"));
    }

    // However the box is entered, the typed digits are the amount: nothing
    // of what it showed before (a "0", an old figure) stays in front of them.
    void enteringSelectsTheWholeAmount_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("way");
        for (const char* loaded : {"", "0.00", "1200000"}) {
            for (const char* way :
                 {"click left", "click middle", "click right", "tab", "backtab", "set focus"})
                QTest::addRow("%s, %s", *loaded ? loaded : "NULL", way)
                    << QString::fromLatin1(loaded) << QString::fromLatin1(way);
        }
    }
    void enteringSelectsTheWholeAmount()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, way);
        Window win;
        win.box->setAmount(loaded);
        win.other->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&win.w));
        QTRY_VERIFY(win.other->hasFocus());
        if (way.startsWith(QLatin1String("click"))) {
            const int width = win.box->width();
            const int x = way.endsWith(QLatin1String("left"))     ? 3
                          : way.endsWith(QLatin1String("middle")) ? width / 2
                                                                  : width - 3;
            QTest::mouseClick(win.box, Qt::LeftButton, {}, QPoint(x, win.box->height() / 2));
        } else if (way == QLatin1String("tab")) {
            // Two inputs: either direction from `other` lands in the box.
            QTest::keyClick(win.other, Qt::Key_Tab);
        } else if (way == QLatin1String("backtab")) {
            QTest::keyClick(win.other, Qt::Key_Backtab);
        } else {
            win.box->setFocus();
        }
        QTRY_VERIFY(win.box->hasFocus());
        QTest::keyClicks(win.box, QStringLiteral("12"));
        QCOMPARE(win.box->text(), QStringLiteral("12"));
        QVERIFY(win.leaveBox());
        QCOMPARE(win.box->amount(), QStringLiteral("12"));
    }

    void clickInTheFocusedBoxPlacesTheCursor()
    {
        Window win;
        win.box->setAmount(QStringLiteral("345"));
        QVERIFY(win.focusBox());
        QTest::mouseClick(win.box, Qt::LeftButton, {}, QPoint(win.box->width() - 3, win.box->height() / 2));
        QVERIFY(!win.box->hasSelectedText());
        QTest::keyClick(win.box, Qt::Key_Home);
        QTest::keyClicks(win.box, QStringLiteral("12"));
        QCOMPARE(win.box->text(), QStringLiteral("12345"));
    }

    void middleButtonPasteRefused()
    {
        Window win;
        QVERIFY(win.focusBox());
        win.box->clear();
        if (QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(QStringLiteral("-999abc"), QClipboard::Selection);
        QTest::mouseClick(win.box, Qt::MiddleButton, {}, QPoint(3, win.box->height() / 2));
        QCOMPARE(win.box->text(), QString());
    }

    void clipboardRefused()
    {
        Window win;
        QVERIFY(win.focusBox());
        win.box->clear();
        QTest::keyClicks(win.box, QStringLiteral("42"));
        QApplication::clipboard()->setText(QStringLiteral("-999abc"));
        QTest::keyClick(win.box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(win.box, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(win.box->text(), QStringLiteral("42"));
        win.box->selectAll();
        QTest::keyClick(win.box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(win.box->text(), QStringLiteral("42"));
        QCOMPARE(win.box->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!win.box->acceptDrops());
    }
};

QTEST_MAIN(TestAmountEdit)
#include "tst_amount_edit.moc"
