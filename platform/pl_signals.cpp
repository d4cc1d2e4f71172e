/*
 * Turns asynchronous signals into flags that ordinary code collects later. The handler sets the
 * signal's slot in pending and writes a byte to a pipe, so a poll on the read end wakes;
 * pl_takeSignal then empties the pipe and hands out one flag per call. The noted array records
 * where handlers were installed, so a restore touches no other signal.
 */
#include "platform/pl_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int MAXSIGNAL = 65;

volatile sig_atomic_t pending[MAXSIGNAL];
bool noted[MAXSIGNAL];
int wakePipe[2] = {-1, -1};
void (*interruptAction)(int) = nullptr;
bool interruptAsKey = false;

void noteSignal(int sig) {
    if (sig > 0 && sig < MAXSIGNAL) pending[sig] = 1;
    if (wakePipe[1] >= 0) {
        // The interrupted code may be about to read errno, which a failing write would change.
        int saved = errno;
        char byte = 1;
        ssize_t ignored = write(wakePipe[1], &byte, 1);
        (void)ignored;
        errno = saved;
    }
}

void drainPipe() {
    char buf[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], buf, sizeof buf) > 0) {
    }
}

} // namespace

void pl_noteSignals(std::initializer_list<int> signals) {
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            // Without this, draining an empty pipe would block, and so would the handler once the
            // pipe is full.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int sig : signals) {
        if (sig <= 0 || sig >= MAXSIGNAL) continue;
        struct sigaction action = {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr); // no SA_RESTART: a blocked poll returns
        noted[sig] = true;
    }
}

void pl_restoreSignals() {
    for (int sig = 1; sig < MAXSIGNAL; ++sig) {
        if (!noted[sig]) continue;
        signal(sig, SIG_DFL);
        noted[sig] = false;
        pending[sig] = 0;
    }
    drainPipe();
}

int pl_takeSignal() {
    // Draining before the scan lets a signal that arrives meanwhile leave its byte for the next
    // poll. Other flags may remain set with the pipe already empty, so call until it returns 0.
    drainPipe();
    for (int sig = 1; sig < MAXSIGNAL; ++sig) {
        if (pending[sig]) {
            pending[sig] = 0;
            return sig;
        }
    }
    return 0;
}

int pl_signalFd() {
    return wakePipe[0];
}

void pl_setInterruptAsKey(bool asKey) {
    interruptAsKey = asKey;
}

bool pl_interruptAsKey() {
    return interruptAsKey;
}

void pl_setInterruptAction(void (*action)(int)) {
    interruptAction = action;
}

void pl_interrupt(int sig) {
    if (interruptAction) interruptAction(sig);
    pl_restoreSignals();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // If the signal stayed blocked, raise would only leave it pending and return.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}
