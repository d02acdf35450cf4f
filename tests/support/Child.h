#pragma once

// Tests reach a form's controls through their object names (the names the
// forms' descriptions use, "sEdit1"), so the forms keep their widget
// members private and free to be renamed.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace quorvel::test {

// The descendant of `root` of type T named `objectName`. A missing one ends
// the test run at once with the name, rather than a crash further on.
// `root` is anything that dereferences to a QObject (a raw pointer,
// QPointer, std::unique_ptr).
template <class T, class Root> T* child(const Root& root, const char* objectName)
{
    const QObject* parent = &*root;
    T* found = parent->findChild<T*>(QString::fromLatin1(objectName));
    if (!found)
        qFatal("No %s named \"%s\" under %s", T::staticMetaObject.className(), objectName,
               qPrintable(parent->objectName()));
    return found;
}

} // namespace quorvel::test
