#pragma once

// Base of the test classes that drive forms: message boxes are answered by
// the hook in MessageBoxes.h, so a box nobody expected is answered No (and
// seen by Msg::takeShown) instead of hanging the test, and each test starts
// with no queued answers left over from the one before. The windows run
// under a person's own login: each database fixture signs in a level-1
// person of an office of its own (DbFixture::signInByDefault).

#include "DbFixture.h"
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
        DbFixture::signInByDefault() = true;
    }
    void cleanup()
    {
        Msg::clearTestHook();
        DbFixture::signInByDefault() = false;
    }
};

} // namespace quorvel::test
