#include "DataConn.h"
#include "QuorvelApplication.h"
#include "Session.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "TransactionOp_Form.h"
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
    QObject::connect(&dataCon, &TDataCon::terminateRequested, &app,
                     [] { TMainForm::terminateApplication(); });

    // The action chooser of the program list serves the whole run.
    TTransactionOp_Forms transactionOp;
    TransactionOp_Forms = &transactionOp;

    startConnection(&mainForm, session().IniName, [] {});
    mainForm.show();
    const int rc = app.exec();
    TransactionOp_Forms = nullptr;
    DataCon = nullptr;
    return rc;
}
