#include "Activation_form.h"
#include "DataConn.h"
#include "ExportCommandLine.h"
#include "ForgotPass_form.h"
#include "InstallLayout.h"
#include "MessageBoxes.h"
#include "QuarterCommandLine.h"
#include "QuorvelApplication.h"
#include "ReconnectNotice.h"
#include "ReportCommandLine.h"
#include "Session.h"
#include "SingleInstance.h"
#include "StartOptions.h"
#include "StartUp.h"
#include "TransactionOp_Form.h"
#include "Welcome_form.h"
#include "changepass_form.h"
#include "quorvelSystem_app.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace quorvel;
    // Read before any window object exists: --help and --version need no display.
    const StartOptions options = StartOptions::parse(StartOptions::fromArgv(argc, argv));
    switch (options.action) {
    case StartOptions::Action::Help:
        std::fputs(StartOptions::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case StartOptions::Action::Version:
        std::fputs(StartOptions::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case StartOptions::Action::Invalid:
        std::fprintf(stderr, "quorvel_System: %s\n\n%s", options.error.toLocal8Bit().constData(),
                     StartOptions::usage().toLocal8Bit().constData());
        return 2;
    case StartOptions::Action::Report:
    case StartOptions::Action::Export:
    case StartOptions::Action::Quarter:
        // The headless report runs without a display and beside a running client.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        break;
    case StartOptions::Action::Window:
        break;
    }
    QuorvelApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel_System"));
    if (options.action == StartOptions::Action::Export)
        return ExportCommandLine::run(QCoreApplication::arguments(),
                                      InstallLayout::settingsFile(InstallLayout::currentSources()));
    if (options.action == StartOptions::Action::Report)
        return ReportCommandLine::run(QCoreApplication::arguments(),
                                      InstallLayout::settingsFile(InstallLayout::currentSources()));
    if (options.action == StartOptions::Action::Quarter)
        return QuarterCommandLine::run(QCoreApplication::arguments(),
                                       InstallLayout::settingsFile(InstallLayout::currentSources()));

    // Ties the window to its menu entry and icon (Wayland asks by this name).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orlenacity.Quorvel"));

    // An installed program's first start: the folder must exist for closing to write the file.
    const QString iniName = InstallLayout::settingsFile(InstallLayout::currentSources(options.iniPath));
    if (!QFileInfo::exists(iniName))
        QDir().mkpath(QFileInfo(iniName).absolutePath());

    // A second start brings the running window forward and ends.
    SingleInstance single(QStringLiteral("TMainForm|") + TMainForm::kCaption);
    if (!single.claim())
        return 0;

    TMainForm mainForm(nullptr, iniName);
    QObject::connect(&single, &SingleInstance::raiseRequested, &mainForm, &TMainForm::bringForward);

    TDataCon dataCon;
    DataCon = &dataCon;
    dataCon.setReconnectNotice(&showReconnecting);
    QObject::connect(&dataCon, &TDataCon::terminateRequested, &app,
                     [] { TMainForm::terminateApplication(); });
    QObject::connect(&dataCon, &TDataCon::sessionTaken, &mainForm, [&mainForm](const QString& text) {
        Msg::warning(&mainForm, text);
        TMainForm::terminateApplication();
    });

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
