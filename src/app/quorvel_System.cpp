#include "DataConn.h"
#include "QuorvelApplication.h"
#include "Report20_frame.h"
#include "ReportCommandLine.h"
#include "Session.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "quorvelSystem_app.h"

#include <QDir>

int main(int argc, char** argv)
{
    using namespace quorvel;
    // The headless report runs without a display and beside a running client.
    const bool reportPdf = ReportCommandLine::requested(argc, argv);
    if (reportPdf)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QuorvelApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel_System"));
    if (reportPdf)
        return ReportCommandLine::run(
            QCoreApplication::arguments(),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("System_Control.ini")));

    // A second start brings the running window forward and ends.
    SingleInstance single(QStringLiteral("TMainForm|") + TMainForm::kCaption);
    if (!single.claim())
        return 0;

    TMainForm mainForm;
    QObject::connect(&single, &SingleInstance::raiseRequested, &mainForm, [&mainForm] {
        if (mainForm.isMinimized())
            mainForm.showNormal();
        mainForm.show();
        mainForm.raise();
        mainForm.activateWindow();
    });

    mainForm.connectFrameButton(mainForm.reportButton(), &TReport20_frames::staticMetaObject);

    TDataCon dataCon;
    DataCon = &dataCon;
    QObject::connect(&dataCon, &TDataCon::terminateRequested, &app,
                     [] { TMainForm::terminateApplication(); });

    startConnection(&mainForm, session().IniName, [] {});
    mainForm.show();
    const int rc = app.exec();
    DataCon = nullptr;
    return rc;
}
