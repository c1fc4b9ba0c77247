// Handlers for the signals that ask a program to stop, keeping the ignores it was started with.
#pragma once
#include <signal.h>

#include <cstring>
#include <initializer_list>

namespace core {

// Installs handler for each of signals, with every signal blocked while it
// runs. SIGINT and SIGHUP stay ignored when the program was started ignoring
// them (nohup, a background job of a shell without job control).
inline void CatchStopSignals(void (*handler)(int), std::initializer_list<int> signals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    for (int signalNumber : signals) {
        struct sigaction old;
        if (sigaction(signalNumber, nullptr, &old) != 0) continue;
        bool keepIgnored = (signalNumber == SIGINT || signalNumber == SIGHUP) && old.sa_handler == SIG_IGN;
        if (!keepIgnored) sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace core
