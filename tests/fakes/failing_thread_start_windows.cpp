// Linked with --wrap=__imp__beginthread into test builds of the program:
// every thread start fails, or with FAIL_EVERY_OTHER only every second one.
// The program calls _beginthread through the C runtime's import table, so
// the stand-in is an entry of that table: a pointer to the function.
#include <atomic>
#include <cstdint>

using BeginThread = uintptr_t (*)(void (*)(void *), unsigned, void *);

extern "C" BeginThread __real___imp__beginthread;

namespace {
uintptr_t failing_beginthread(void (*routine)(void *), unsigned stack_size, void *arg) {
#ifdef FAIL_EVERY_OTHER
    static std::atomic<int> calls{0};
    if (calls.fetch_add(1) % 2 == 0)
        return __real___imp__beginthread(routine, stack_size, arg);
#else
    (void)routine, (void)stack_size, (void)arg;
#endif
    return static_cast<uintptr_t>(-1);
}
} // namespace

extern "C" {
BeginThread __wrap___imp__beginthread = failing_beginthread;
}
