#pragma once

#include <functional>

namespace pellora {

// The door of the actions while the program starts: a call that comes in before the program
// can answer it is held, and let through once it serves. The launch asks it whether a caller is
// still waiting, so that the caller is answered before the launch goes on.
class CallGate {
public:
    // Lets the calls' work run, those that came in before first.
    virtual void startServing() = 0;
    // Whether a call has come in and is not served yet.
    virtual bool hasCallsToServe() const = 0;
    // Runs `then` once every call that has come in so far is served: at once when there is
    // none. Calls that come later do not hold it back.
    virtual void whenCallsServed(std::function<void()> then) = 0;

    virtual ~CallGate() = default;
};

} // namespace pellora
