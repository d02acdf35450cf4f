// The guard that keeps a button from being pressed twice while its action runs.
#include "ButtonGuard.h"

#include <QPushButton>
#include <QtTest>
#include <stdexcept>

using namespace quorvel;

// ButtonGuard disables the button for its lifetime and must then restore the exact enabled state
// the button had before, also when the scope is left by an exception.
class TestButtonGuard final : public QObject
{
    Q_OBJECT

private slots:
    // Covers both starting states, each with normal exit and with a thrown exception.
    void givesBackTheButtonsOwnState_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("throws");
        QTest::newRow("enabled") << true << false;
        QTest::newRow("enabled, the action fails") << true << true;
        QTest::newRow("disabled on purpose") << false << false;
        QTest::newRow("disabled on purpose, the action fails") << false << true;
    }
    void givesBackTheButtonsOwnState()
    {
        QFETCH(bool, enabledBefore);
        QFETCH(bool, throws);
        QWidget window;
        auto* save = new QPushButton(QStringLiteral("Save"), &window);
        save->setEnabled(enabledBefore);
        bool disabledMeanwhile = false;
        try {
            const ButtonGuard busy(save);
            // The guard must disable the button even when it is already disabled.
            disabledMeanwhile = !save->isEnabled();
            // The window is disabled and enabled again meanwhile (a modal box).
            window.setEnabled(false);
            window.setEnabled(true);
            // The exception leaves the scope during unwinding, so the guard's restore runs from
            // its destructor.
            if (throws)
                throw std::runtime_error("refused");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(disabledMeanwhile);
        // The button's own flag must come back as recorded, not from the window, which was
        // re-enabled meanwhile.
        QCOMPARE(save->isEnabled(), enabledBefore);
    }
};

QTEST_MAIN(TestButtonGuard)
#include "tst_button_guard.moc"
