// Debug logging: printf-style, checked by the compiler, one line per call to
// stderr. Tests can capture the lines (LogCapture) to assert on what was said.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Writes the formatted text and a newline.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same with an explicit tag (the platform's "main" start-up line).
void logTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// printf into a std::string; no fixed buffers.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While alive, every logged line is also appended to lines() (stderr output
// continues unless quiet is set).
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    void clear() { lines_.clear(); }

private:
    friend void emitLine(const std::string& line);
    std::vector<std::string> lines_;
    bool quiet_;
    LogCapture* previous_;
};

}  // namespace engine
