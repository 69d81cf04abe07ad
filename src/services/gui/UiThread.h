#pragma once

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// Lets a worker thread have the user-interface thread do something (show a dialog, ask the
// user) and wait for the answer, as the page services' threads must.
namespace UiThread {

namespace Detail {
std::mutex& Lock();
std::condition_variable& Woken();
bool ShuttingDown(); // call with Lock() held
} // namespace Detail

// Runs work() on the user-interface thread and returns its result; on that thread itself it
// runs at once. Empty when the application goes down before work has finished, so that no
// worker waits for an event loop that has ended. work must return a value.
template <typename Work>
auto Call(Work work) -> std::optional<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    static_assert(!std::is_void_v<Result>, "UiThread::Call needs a result");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return std::nullopt;
    if (QThread::currentThread() == app->thread())
        return work();

    struct Answer {
        std::optional<Result> value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(Detail::Lock());
        if (Detail::ShuttingDown())
            return std::nullopt;
    }
    QMetaObject::invokeMethod(app, [answer, work = std::move(work)]() mutable {
        std::optional<Result> value(work());
        std::lock_guard lock(Detail::Lock());
        answer->value = std::move(value);
        answer->done = true;
        Detail::Woken().notify_all();
    }, Qt::QueuedConnection);

    std::unique_lock lock(Detail::Lock());
    Detail::Woken().wait(lock, [&answer] { return answer->done || Detail::ShuttingDown(); });
    return answer->done ? std::move(answer->value) : std::nullopt;
}

// The event loop has ended: every waiting Call returns empty, and later ones at once.
void Shutdown();
// Call waits for the user-interface thread again, for a process that runs the client more
// than once (the GUI tests).
void Open();

} // namespace UiThread
