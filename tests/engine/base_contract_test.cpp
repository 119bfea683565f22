// Logging goes to stderr, one line per call, and a capture may keep it quiet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace {

// Runs `fn` with file descriptor 2 sent to a file; returns what was written.
template <class Fn>
std::string stderrOf(Fn fn) {
    // The process id keeps test processes that run side by side from sharing the file.
    const std::string path =
        std::string(TEST_BINARY_DIR) + engine::format("/stderr-%d.txt", static_cast<int>(getpid()));
    // Text buffered before the switch belongs to the real stderr, so it is pushed out first.
    std::fflush(stderr);
    // Keeps the real stderr open under another descriptor, to be put back after fn.
    int saved = ::dup(2);
    std::FILE* f = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(f), 2);
    fn();
    // Must come before descriptor 2 is restored, or buffered text would miss the file.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(f);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::remove(path.c_str());
    return ss.str();
}

TEST(LogContract, EachCallIsOneLineOnStderrUnlessAQuietCaptureHoldsIt) {
    struct Case {
        const char* what;
        bool capture, quiet;
        const char* stderrText;
    };
    // Both log calls are expected as whole lines: 3.5 printed with %.2f gives 3.50, and the tag
    // becomes a "main: " prefix.
    const Case cases[] = {
        {"no capture", false, false, "price 12 of 3.50\nmain: up\n"},
        {"a capture that lets it through", true, false, "price 12 of 3.50\nmain: up\n"},
        {"a quiet capture", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> captured;
        std::string written = stderrOf([&] {
            // A pointer, so that the first case can run with no capture at all.
            std::unique_ptr<engine::LogCapture> capture;
            if (c.capture) capture.reset(new engine::LogCapture(c.quiet));
            engine::log("price %d of %.2f", 12, 3.5);
            engine::logTagged("main", "%s", "up");
            // The capture ends with this lambda, so its lines are copied out before that.
            if (capture) captured = capture->lines();
        });
        EXPECT_EQ(written, c.stderrText);
        if (c.capture) {
            EXPECT_EQ(captured, (std::vector<std::string>{"price 12 of 3.50", "main: up"}));
        }
    }
}

}  // namespace
