#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace pellora {

// What a piece of work done on a worker thread ended with: its result, or the exception it
// threw.
template <typename Result> struct BackgroundOutcome {
    std::optional<Result> result;
    std::exception_ptr error;
};

// Runs work on a worker thread of the pool and hands its outcome to done on the main thread,
// through the application's event loop. done runs also when whatever started the work is gone
// by then: it holds its owner weakly and checks it itself. work is destroyed on the worker
// thread right after it ran, with whatever it captured. The pool's owner waits for it before
// the objects the work uses go.
template <typename Work, typename Done>
void runInBackground(QThreadPool &pool, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    pool.start(
        [work = std::move(work), done = std::move(done)]() mutable {
            auto outcome = std::make_shared<BackgroundOutcome<Result>>();
            try {
                outcome->result.emplace(work());
            } catch (...) {
                outcome->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [done = std::move(done), outcome]() mutable { done(std::move(*outcome)); },
                Qt::QueuedConnection);
        });
}

} // namespace pellora
