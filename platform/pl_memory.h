// What a library does when memory runs out: it hands its report to the
// fatal path the program installed, which closes the screen (so that the
// report can be read), prints it, removes what is half written and ends the
// program. A library never ends the process itself.
#pragma once

using OutOfMemoryHandler = void (*)(const char* report);
void pl_setOutOfMemoryHandler(OutOfMemoryHandler handler);

// Calls the program's handler with the library's report. Without one (or
// should it return) the report goes to standard output and the process
// aborts: how a program ends is not the library's to choose.
[[noreturn]] void pl_outOfMemory(const char* report);

// Keeps the memory a process frees for its own next allocations instead of
// handing it back to the system at once: a program that frees and takes
// the same blocks again, document after document, would otherwise have
// each page cleared and mapped anew every time.
void pl_keepFreedMemory();
