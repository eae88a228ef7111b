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

// Runs work on a worker thread of the global pool and hands its outcome to done on the main
// thread, through the application's event loop. done runs also when whatever started the work
// is gone by then: it holds its owner weakly and checks it itself. work is destroyed on the
// worker thread right after it ran, with whatever it captured.
// The work runs on the given pool's thread instead of the global pool's when one is given.
template <typename Work, typename Done>
void runInBackground(Work work, Done done, QThreadPool *pool = QThreadPool::globalInstance())
{
    using Result = std::invoke_result_t<Work &>;
    pool->start(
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
