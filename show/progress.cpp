// The bar is one line redrawn in place with a carriage return.
#include "show/progress.h"

namespace {

constexpr int BAR_WIDTH = 40;

} // namespace

Progress progress_start(std::FILE *stream, bool terminal, long total) {
    const bool shown = terminal && total >= LONG_INPUT;
    return Progress{shown ? stream : nullptr, total, -1};
}

void progress_update(Progress &progress, long done) {
    if (progress.stream == nullptr)
        return;
    const int percent =
        static_cast<int>(static_cast<long long>(done < progress.total ? done : progress.total) *
                         100 / progress.total);
    if (percent == progress.shown_percent)
        return;
    progress.shown_percent = percent;
    char bar[BAR_WIDTH + 1];
    for (int i = 0; i < BAR_WIDTH; ++i)
        bar[i] = i < percent * BAR_WIDTH / 100 ? '#' : '.';
    bar[BAR_WIDTH] = '\0';
    std::fprintf(progress.stream, "\r[%s] %3d%%", bar, percent);
    std::fflush(progress.stream);
}

void progress_clear(Progress &progress) {
    if (progress.stream == nullptr || progress.shown_percent < 0)
        return;
    std::fprintf(progress.stream, "\r%*s\r", BAR_WIDTH + 7, "");
    std::fflush(progress.stream);
    progress.shown_percent = -1;
}
