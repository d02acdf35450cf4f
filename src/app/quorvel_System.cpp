#include "Activation_form.h"
#include "DataConn.h"
#include "ForgotPass_form.h"
#include "QuorvelApplication.h"
#include "Session.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "changepass_form.h"
#include "quorvelSystem_app.h"

int main(int argc, char** argv)
{
    using namespace quorvel;
    QuorvelApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel_System"));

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
    QObject::connect(&dataCon, &TDataCon::terminateRequested, &app, [] { TMainForm::terminateApplication(); });

    // Created hidden ahead of use; each opener still makes a fresh one.
    TActivation_forms Activation_forms;
    TForgotPass_forms ForgotPass_forms;
    Tchangepass_forms changepass_forms;
    QObject::connect(&mainForm, &TMainForm::changePasswordRequested, &mainForm, [] {
        auto* dialog = new Tchangepass_forms;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->exec();
    });

    startConnection(&mainForm, session().IniName, [] {});
    mainForm.show();
    const int rc = app.exec();
    DataCon = nullptr;
    return rc;
}
