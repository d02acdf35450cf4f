#include "QuorvelApplication.h"

#include "ErrorGuard.h"
#include "quorvelSystem_app.h"

namespace quorvel {

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Windows and boxes with an empty title show the program's name, not the
    // executable's file name that Qt falls back to.
    setApplicationDisplayName(TMainForm::kCaption);
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded(activeWindow(), [&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace quorvel
