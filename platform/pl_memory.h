// What a library does when memory runs out, once it has printed its own
// report: it hands over to the fatal path the program installed, which
// removes what is half written and ends the program. A library never ends
// the process itself.
#pragma once

using OutOfMemoryHandler = void (*)();
void pl_setOutOfMemoryHandler(OutOfMemoryHandler handler);

// Calls the program's handler. Without one (or should it return) the
// process aborts: how a program ends is not the library's to choose.
[[noreturn]] void pl_outOfMemory();
