#include "Activation_form.h"
#include "DataConn.h"
#include "ForgotPass_form.h"
#include "QuorvelApplication.h"
#include "ReconnectNotice.h"
#include "ReportCommandLine.h"
#include "Session.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "TransactionOp_Form.h"
#include "Welcome_form.h"
#include "changepass_form.h"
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

    TDataCon dataCon;
    DataCon = &dataCon;
    dataCon.setReconnectNotice(&showReconnecting);
    QObject::connect(&dataCon, &TDataCon::terminateRequested, &app,
                     [] { TMainForm::terminateApplication(); });

    // The action chooser is one window for the whole run.
    TTransactionOp_Forms transactionOp;
    TransactionOp_Forms = &transactionOp;

    // Created hidden ahead of use; each opener still makes a fresh one.
    TActivation_forms Activation_forms;
    TForgotPass_forms ForgotPass_forms;
    Tchangepass_forms changepass_forms;
    QObject::connect(&mainForm, &TMainForm::changePasswordRequested, &mainForm, [] {
        auto* dialog = new Tchangepass_forms;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->exec();
    });

    // Connected: the start-up window, and from it the sign-in.
    startConnection(&mainForm, session().IniName, [&mainForm] { showWelcome(&mainForm); });
    mainForm.show();
    const int rc = app.exec();
    TransactionOp_Forms = nullptr;
    DataCon = nullptr;
    return rc;
}
