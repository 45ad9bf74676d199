// Detached threads started with one untyped pointer argument.
#pragma once

#include <pthread.h>

// Starts a detached thread running routine(arg) with the default stack; false
// when the system refuses the thread.
bool start_detached_routine(void *(*routine)(void *), void *arg);

namespace platform_detail {
template <void (*Procedure)(void *)> void *thread_entry(void *arg) {
    Procedure(arg);
    return nullptr;
}
} // namespace platform_detail

// Starts a detached thread running Procedure(arg); false when it could not start.
template <void (*Procedure)(void *)> bool start_thread(void *arg) {
    return start_detached_routine(platform_detail::thread_entry<Procedure>, arg);
}
