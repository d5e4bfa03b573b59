// Start-up: process start to the main window shown, with the example configuration, against a
// bare Qt Widgets program that shows one empty window, and the same window with one label. The
// program and the bare window run alternately, each timed from fork() to its "shown" line; the
// program in English and the label window with a Japanese label follow in each round.
#include "figures.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds from fork to "shown"; negative on failure. Runs in `dir`; a quiet child's
// diagnostics are dropped.
double timeChild(const std::vector<std::string> &argv, const std::string &dir, bool quiet = true)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, 2);
        }
        if (::chdir(dir.c_str()) != 0)
            _exit(126);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        _exit(127);
    }
    ::close(fds[1]);
    std::string got;
    char buf[64];
    double ms = -1;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            break;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
        if (got.find("shown\n") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
            break;
        }
    }
    ::close(fds[0]);
    if (ms < 0)
        ::kill(pid, SIGKILL); // our own child only
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    if (rounds < 1) {
        Figures::note("usage: bench_startup [rounds 15]");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/tolvane-bench-startup-XXXXXX";
    const char *dir = ::mkdtemp(tmpl);
    if (!dir) {
        Figures::note(std::string("mkdtemp: ") + std::strerror(errno));
        return 1;
    }
    const std::vector<std::string> app = {TOLVANE_BENCH_STARTUP_APP, "-c",
                                          TOLVANE_SOURCE_DIR "/config.cfg"};
    const std::vector<std::string> bare = {TOLVANE_BENCH_STARTUP_BARE};
    // Not the baseline, but the floor under any window that shows text: the font database.
    const std::vector<std::string> text = {TOLVANE_BENCH_STARTUP_BARE, "--text"};
    // The same pair in English and with a Japanese label: the Japanese texts' fonts apart.
    std::vector<std::string> appEnglish = app;
    appEnglish.push_back("-e");
    const std::vector<std::string> japaneseText = {TOLVANE_BENCH_STARTUP_BARE, "--japanese-text"};

    // One unmeasured run of each, so that all start from a warm page cache; the program's
    // child says which window it made.
    timeChild(app, dir, false);
    timeChild(bare, dir);
    timeChild(text, dir);
    timeChild(appEnglish, dir);
    timeChild(japaneseText, dir);
    std::vector<double> appMs, bareMs, textMs, englishMs, japaneseTextMs;
    for (int r = 0; r < rounds; ++r) {
        const double a = timeChild(r % 2 ? bare : app, dir);
        const double b = timeChild(r % 2 ? app : bare, dir);
        const double am = r % 2 ? b : a;
        const double bm = r % 2 ? a : b;
        if (am < 0 || bm < 0) {
            Figures::note("a start-up child did not show its window");
            return 1;
        }
        appMs.push_back(am);
        bareMs.push_back(bm);
        textMs.push_back(timeChild(text, dir));
        englishMs.push_back(timeChild(appEnglish, dir));
        japaneseTextMs.push_back(timeChild(japaneseText, dir));
        if (englishMs.back() < 0 || japaneseTextMs.back() < 0) {
            Figures::note("a start-up child did not show its window");
            return 1;
        }
    }
    // The relay client may have left its history file; nothing else is written.
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0)
        Figures::note(std::string("could not remove ") + dir);
    const double a = Figures::median(appMs);
    const double b = Figures::median(bareMs);
    const double t = Figures::median(textMs);
    Figures::print("startup_main_window", a, "ms");
    Figures::print("startup_bare_qt_window", b, "ms");
    Figures::print("startup_qt_window_with_text", t, "ms");
    const double e = Figures::median(englishMs);
    const double j = Figures::median(japaneseTextMs);
    Figures::print("startup_main_window_english", e, "ms");
    Figures::print("startup_qt_window_with_japanese_text", j, "ms");
    Figures::ratio("startup_main_window_vs_bare", b > 0 ? a / b : 0);
    // The floor any window with text pays, from the same run: the figure start-up is held to,
    // against the label window in Latin letters and against the one in the window's language.
    Figures::ratio("startup_main_window_vs_text", t > 0 ? a / t : 0);
    Figures::ratio("startup_main_window_english_vs_text", t > 0 ? e / t : 0);
    Figures::ratio("startup_main_window_vs_japanese_text", j > 0 ? a / j : 0);
    return 0;
}
