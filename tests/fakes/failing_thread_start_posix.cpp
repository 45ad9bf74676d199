// Linked with --wrap=pthread_create into test builds of the program: every
// thread start fails, or with FAIL_EVERY_OTHER only every second one.
#include <atomic>
#include <cerrno>
#include <pthread.h>

extern "C" int __real_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                                     void *);

extern "C" int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                                     void *(*routine)(void *), void *arg) {
#ifdef FAIL_EVERY_OTHER
    static std::atomic<int> calls{0};
    if (calls.fetch_add(1) % 2 == 0)
        return __real_pthread_create(thread, attributes, routine, arg);
#else
    (void)thread, (void)attributes, (void)routine, (void)arg;
#endif
    return EAGAIN;
}
