// A progress bar on standard error while a long collection is rated.
#pragma once

#include <cstdio>

struct Progress {
    std::FILE *stream; // where the bar is drawn; null when no bar is shown
    long total;        // bytes of the input
    int shown_percent; // the percentage last drawn, -1 before the first
};

constexpr long LONG_INPUT = 100000; // bytes from which an input earns a bar

// A bar is drawn only on a terminal and for an input of a known size of at
// least LONG_INPUT bytes.
Progress progress_start(std::FILE *stream, bool terminal, long total);
// Redraws the bar when the percentage of done bytes changed.
void progress_update(Progress &progress, long done);
// Wipes the bar, before a message or at the end; the next update redraws it.
void progress_clear(Progress &progress);
