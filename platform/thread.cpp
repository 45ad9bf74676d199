// Detached threads on top of POSIX threads.
#include "platform/thread.h"

bool start_detached_routine(void *(*routine)(void *), void *arg) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, routine, arg) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}
