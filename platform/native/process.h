// The process around the program: its standard streams at the start, and
// its end when a thread could not be ended (a window thread stuck on a
// frozen or lost display, a sound device that never answers). The program
// does not wait for such a thread; it leaves it running and ends without the
// exit-time clean-up that would free what the thread still uses.
#pragma once

#include <string>
#include <system_error>

namespace spiral {

// Descriptors 0 to 2 that are closed are opened on /dev/null, so that no
// file or connection the program opens later takes one of their numbers and
// receives what is meant for standard error.
void OpenClosedStandardStreams();

// Has the system wake the process's sleeps and timed waits within about a
// millisecond of their time, as the frame cap and the clock ticks need. On
// Windows that asks for the finest timer period until the process ends;
// POSIX systems wake that precisely already.
void UseFineTimers();

// Says that a thread was left running (any thread).
void NoteThreadLeftRunning();
bool ThreadLeftRunning();

// Why the thread for `purpose` ("the schedule") could not be started, as
// what the program cannot go on without: "no thread for the schedule: no
// memory for its 8 MB stack (Resource temporarily unavailable)". The C
// library says EAGAIN both when no more threads may be had and when their
// stack cannot be mapped; which it was is found out here.
std::string ThreadFailure(const char* purpose, const std::system_error& error);

// Ends the process with status: exit() as usual, or, with a thread left
// running, standard streams flushed and _exit().
[[noreturn]] void ExitProcess(int status);

}  // namespace spiral
