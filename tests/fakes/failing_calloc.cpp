// Linked with --wrap=calloc into a test build of the program, so that every
// zero-filled allocation the program asks for fails.
#include <cstddef>

extern "C" void *__wrap_calloc(size_t, size_t) {
    return nullptr;
}
