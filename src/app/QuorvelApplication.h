#pragma once

#include <QApplication>

namespace quorvel {

// The application object: an error thrown from any event handler is shown
// in the error display and never reaches Qt's event loop.
class QuorvelApplication final : public QApplication
{
    Q_OBJECT
public:
    QuorvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace quorvel
