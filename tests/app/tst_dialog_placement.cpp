// Message boxes open in the middle of the window they belong to, whole on the
// screen, and read as the program's own (its name, not the executable's).
#include "MessageBoxes.h"
#include "QuorvelApplication.h"
#include "quorvelSystem_app.h"

#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvel;

namespace {
struct SeenBox
{
    QRect geometry;
    QString title;
    QString details;
};

// Shows `show` for real and records where the box appeared, then closes it.
template <class F> SeenBox watchBox(F show)
{
    SeenBox seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.geometry = box->frameGeometry();
        seen.title = box->windowTitle();
        seen.details = box->detailedText();
        box->done(QMessageBox::Ok);
    });
    poll.start();
    show();
    return seen;
}
} // namespace

class TestDialogPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void init() { Msg::clearTestHook(); }

    void boxesOpenCentredOnTheirWindow_data()
    {
        QTest::addColumn<QPoint>("windowAt");
        QTest::addColumn<bool>("parentGiven");
        QTest::newRow("parent near the top left") << QPoint(0, 0) << true;
        QTest::newRow("parent in the middle") << QPoint(250, 200) << true;
        QTest::newRow("no parent: the active window") << QPoint(150, 120) << false;
    }
    void boxesOpenCentredOnTheirWindow()
    {
        QFETCH(QPoint, windowAt);
        QFETCH(bool, parentGiven);
        QWidget window;
        auto* input = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(input);
        // Small enough to lie whole on the test screen (800 x 600).
        window.resize(500, 340);
        window.move(windowAt);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const SeenBox seen = watchBox([&] {
            Msg::warning(parentGiven ? input : nullptr, QStringLiteral("Wrong email/number or password!"));
        });
        QVERIFY(seen.geometry.isValid());
        const QPoint off = seen.geometry.center() - window.frameGeometry().center();
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(QStringLiteral("box off centre by %1,%2").arg(off.x()).arg(off.y())));
        QVERIFY(window.screen()->availableGeometry().contains(seen.geometry));
    }

    void boxNeverLeavesTheScreen()
    {
        QWidget window;
        window.resize(200, 100);
        const QRect area = window.screen()->availableGeometry();
        window.move(area.right() - 60, area.bottom() - 40); // mostly off the screen
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const SeenBox seen = watchBox([&] { Msg::information(&window, QStringLiteral("Saved.")); });
        QVERIFY(area.contains(seen.geometry));
    }

    void errorCarriesTheServerTextAsDetails()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const SeenBox seen = watchBox([&] {
            Msg::error(&window, QStringLiteral("The remarks are too long."), {},
                       QStringLiteral("value too long for type character varying(200)"));
        });
        QCOMPARE(seen.details, QStringLiteral("value too long for type character varying(200)"));
        QVERIFY(seen.title.isEmpty());
    }

    void emptyTitlesShowTheProgramName()
    {
        QCOMPARE(QGuiApplication::applicationDisplayName(), TMainForm::kCaption);
    }
};

int main(int argc, char** argv)
{
    QuorvelApplication app(argc, argv);
    TestDialogPlacement t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dialog_placement.moc"
