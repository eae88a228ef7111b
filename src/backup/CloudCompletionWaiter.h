#pragma once

#include "backup/PrivateCloudContainer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace pellora {

// Turns one completion-handler call of a cloud container into a blocking wait. The first
// answer counts and later ones are ignored; an answer with neither a result nor an error, and
// a completion that the container discards without calling it, both count as the failure
// CloudContainerError::noResult().
template <typename Result> class CloudCompletionWaiter {
public:
    CloudCompletionWaiter()
        : m_state(std::make_shared<State>())
    {
    }

    // The completion to hand to the container (once).
    PrivateCloudContainer::Completion<Result> completion() const
    {
        auto answer = std::make_shared<Answer>(m_state);
        return [answer](std::optional<Result> result, std::optional<CloudContainerError> error) {
            answer->resolve(std::move(result), std::move(error));
        };
    }

    // Waits for the answer: the result, or the error thrown.
    Result wait()
    {
        std::unique_lock lock(m_state->lock);
        m_state->answered.wait(lock, [this] { return m_state->isAnswered; });
        if (m_state->error)
            throw *m_state->error;
        if (!m_state->result)
            throw CloudContainerError::noResult();
        return *m_state->result;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable answered;
        bool isAnswered = false;
        std::optional<Result> result;
        std::optional<CloudContainerError> error;
    };

    // Shared by every copy of one completion; resolves the wait when the last copy goes away
    // unanswered.
    class Answer {
    public:
        explicit Answer(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        ~Answer() { resolve(std::nullopt, std::nullopt); }
        Answer(const Answer &) = delete;
        Answer &operator=(const Answer &) = delete;

        void resolve(std::optional<Result> result, std::optional<CloudContainerError> error)
        {
            {
                const std::lock_guard lock(m_state->lock);
                if (m_state->isAnswered)
                    return;
                m_state->isAnswered = true;
                m_state->result = std::move(result);
                m_state->error = std::move(error);
            }
            m_state->answered.notify_all();
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
};

} // namespace pellora
