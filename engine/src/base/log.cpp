/*
 * Formats printf-style messages and sends each finished line to the active LogCapture objects and,
 * unless one of them is quiet, to stderr. The captures form a linked list from newest to oldest,
 * starting at g_capture; g_logMutex guards the list while lines are delivered and captures come
 * and go.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex g_logMutex;
LogCapture* g_capture = nullptr;

// Measures first, then writes. The measuring call uses up its va_list, hence the copy. "x=%d" with
// 42 gives n = 4, a buffer of 5 for the closing NUL, and a string cut back to 4. A format error
// gives an empty string.
std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}
}  // namespace

void emitLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    bool quiet = false;
    for (LogCapture* c = g_capture; c; c = c->previous_) {
        c->lines_.push_back(line);
        // One quiet capture silences stderr for the outer ones too, yet they still receive the
        // line.
        quiet = quiet || c->quiet_;
    }
    if (!quiet) {
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    }
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = vformat(fmt, args);
    va_end(args);
    emitLine(line);
}

void logTagged(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = vformat(fmt, args);
    va_end(args);
    emitLine(std::string(tag) + ": " + line);
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    previous_ = g_capture;
    // The list holds this address, so the object must stay in place until its destructor unlinks
    // it.
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // Captures nest like scopes; unlink this one wherever it sits.
    LogCapture** p = &g_capture;
    while (*p && *p != this) p = &(*p)->previous_;
    if (*p) *p = previous_;
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
