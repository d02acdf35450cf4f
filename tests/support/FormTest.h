#pragma once

// Base of the test classes that drive forms: message boxes are answered by
// the hook in MessageBoxes.h, so a box nobody expected is answered No (and
// seen by Msg::takeShown) instead of hanging the test, and each test starts
// with no queued answers left over from the one before.

#include "MessageBoxes.h"

#include <QObject>

namespace quorvel::test {

class FormTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these around every test function of the derived class.
    void init()
    {
        Msg::clearTestHook();
        Msg::setAutoAnswer(true, QMessageBox::No);
    }
    void cleanup() { Msg::clearTestHook(); }
};

} // namespace quorvel::test
