#include "AsyncAwait.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

void runOnUiThread(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void AsyncAwait(std::function<void()> background, std::function<void()> completion,
                std::function<void(const QString&)> failure)
{
    (void)QtConcurrent::run([background = std::move(background), completion = std::move(completion),
                             failure = std::move(failure)]() {
        bool failed = true;
        QString error;
        try {
            background();
            failed = false;
        } catch (const QuorvelError& e) {
            error = e.text();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        if (!failed) {
            if (completion)
                runOnUiThread(completion);
        } else if (failure) {
            runOnUiThread([failure, error] { failure(error); });
        }
    });
}

} // namespace quorvel
