// Signals that must not end the program at once (interrupt, termination,
// hang-up, a resized terminal): their handlers only note them and wake
// whoever polls pl_signalFd(); the program acts on them where it waits for
// keys.
#pragma once

#include <initializer_list>

// Notes the given signals from now on.
void pl_noteSignals(std::initializer_list<int> signals);

// The default dispositions again for every signal noted; pending ones are
// dropped.
void pl_restoreSignals();

// The lowest-numbered pending signal, taken off the pending set; 0 if none.
int pl_takeSignal();

// A descriptor that becomes readable when a signal is noted; -1 before
// pl_noteSignals.
int pl_signalFd();

// While set, an interrupt (SIGINT) that the key source meets does not end
// the program: the key source gives it as Ctrl+Break (BIOS_BREAK).
void pl_setInterruptAsKey(bool asKey);
bool pl_interruptAsKey();

// What the program does before an interrupting signal ends it (close the
// screen, return to the user's directory).
void pl_setInterruptAction(void (*action)(int signal));

// Ends the program as the signal would: the interrupt action first, then
// the signal's default disposition.
[[noreturn]] void pl_interrupt(int signal);
