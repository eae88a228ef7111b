#include "app/command/TerminationSignals.h"

#include <pthread.h>

namespace pellora {

namespace {

void maskTerminationSignals(int how)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : terminationSignals)
        sigaddset(&signals, signalNumber);
    pthread_sigmask(how, &signals, nullptr);
}

} // namespace

void holdTerminationSignals()
{
    maskTerminationSignals(SIG_BLOCK);
}

void releaseTerminationSignals()
{
    maskTerminationSignals(SIG_UNBLOCK);
}

} // namespace pellora
