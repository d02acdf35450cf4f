#pragma once

#include <QString>
#include <functional>

namespace quorvel {

// Runs `background` on the global thread pool and, when it returns normally,
// queues `completion` to the user-interface thread. Returns at once. When
// `background` throws, `completion` is skipped and `failure` (if given)
// receives the error's text on the user-interface thread, so that no start-up
// step can fail without a word.
void AsyncAwait(std::function<void()> background, std::function<void()> completion,
                std::function<void(const QString&)> failure = {});

// Queues `fn` to the user-interface thread (the application object's thread).
void runOnUiThread(std::function<void()> fn);

} // namespace quorvel
