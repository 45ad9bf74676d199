// Detached threads started with one untyped pointer argument.
#pragma once

// Starts a detached thread running procedure(arg) with the default stack;
// false when the system refuses the thread. Nothing waits for it: it ends
// when procedure returns or with the process.
bool start_thread(void (*procedure)(void *), void *arg);
