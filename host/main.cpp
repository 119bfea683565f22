// The `game` host: sets up the platform, starts the game as the engine would
// and plays a script of commands against it (see commands.h). Without
// --headless it opens a window when there is a display (window.h); without
// one it says so and plays the headless demo (or runs the given script
// without a window). Exit codes: 0 at the end of the script, at `quit`, when
// the window is closed and after --help, 2 for a bad flag, setting, command
// or argument, 1 when the game cannot start, 128 + N after signal N. The save
// is flushed on every way out.
#include <stdlib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "engine/base/user_default.h"
#include "options.h"
#include "session.h"
#include "window.h"

#ifndef GAME_DEMO_SCRIPT
#define GAME_DEMO_SCRIPT "scripts/demo.script"
#endif
// The demo's screenshot paths are relative to the checkout.
#ifndef GAME_DEMO_ROOT
#define GAME_DEMO_ROOT "."
#endif

namespace {

void onSignal(int signo) { host::Session::stopSignal.store(signo); }

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read of the script returns, so the host can
    // flush and leave.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The demo's save lasts as long as the demo: removed on every way out.
struct ScratchSave {
    std::string path;
    ~ScratchSave() {
        if (path.empty()) return;
        // The store is closed first, so that nothing writes into the directory after it has gone.
        engine::UserDefault::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (ec)
            std::fprintf(stderr, "game: cannot remove the demo's save %s: %s\n", path.c_str(),
                         ec.message().c_str());
    }
};

// A fresh directory for the demo's save in $TMPDIR (or /tmp); "" when it cannot be made.
std::string makeScratchSave() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/purumabecchi-demo-XXXXXX";
    if (!::mkdtemp(&templ[0])) return "";
    return templ;
}

int stoppedBySignal(host::Session& session) {
    const int signo = host::Session::stopSignal.load();
    session.flushSave();
    std::cout.flush();
    std::fprintf(stderr, "game: stopped by signal %d\n", signo);
    return 128 + signo;
}

// The window was closed: the app goes to the background, then the host leaves.
int windowClosed(host::Session& session) {
    session.background();
    session.flushSave();
    std::cout.flush();
    return 0;
}

// Runs the script; returns the exit code.
int runScript(host::Session& session, std::istream& in, const std::string& source) {
    std::string line;
    int lineNumber = 0;
    host::Args words;
    while (true) {
        if (host::Session::stopSignal.load()) return stoppedBySignal(session);
        if (session.stopRequested()) return windowClosed(session);
        if (!std::getline(in, line)) {
            if (host::Session::stopSignal.load()) return stoppedBySignal(session);
            break;
        }
        ++lineNumber;
        auto fail = [&](const std::string& message) {
            session.flushSave();
            std::cout.flush();
            std::fprintf(stderr, "game: %s:%d: %s\n", source.c_str(), lineNumber, message.c_str());
            return 2;
        };
        if (!host::splitLine(line, &words)) return fail("unterminated quote");
        if (words.empty()) continue;
        const std::string name = words.front();
        words.erase(words.begin());
        const host::CommandSpec* command = host::findCommand(name);
        if (!command) return fail("unknown command \"" + name + "\"");
        const int argc = static_cast<int>(words.size());
        if (argc < command->minArgs || (command->maxArgs >= 0 && argc > command->maxArgs))
            return fail("usage: " + command->usage);
        if (name == "quit") break;
        const std::string error = command->run(session, words);
        if (!error.empty()) return fail(error);
        std::cout.flush();
    }
    session.flushSave();
    return host::Session::stopSignal.load() ? stoppedBySignal(session) : 0;
}

// Without a script: plays until a signal stops it.
int runForever(host::Session& session) {
    while (session.runFor(host::FrameLoop::kMicrosPerSecond)) {
    }
    if (!host::Session::stopSignal.load() && session.stopRequested()) return windowClosed(session);
    return stoppedBySignal(session);
}

}  // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    if (!host::parseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "game: %s\n%s", error.c_str(), host::kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(host::kUsage, stdout);
        return 0;
    }
    if (!host::checkEnvironment(&error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }

    std::ifstream file;
    std::istream* script = nullptr;
    if (options.script == "-") {
        script = &std::cin;
    } else if (!options.script.empty()) {
        file.open(options.script);
        if (!file) {
            std::fprintf(stderr, "game: cannot read the script \"%s\"\n", options.script.c_str());
            return 2;
        }
        script = &file;
    }

    installSignalHandlers();
    ScratchSave demoSave;
    std::unique_ptr<host::Window> window;
    if (!options.headless) {
        std::string why;
        window = host::Window::open(options, &why);
        if (!window && script) {
            std::fprintf(stderr, "game: %s: running the script in real time without a window\n", why.c_str());
        } else if (!window) {
            std::fprintf(stderr, "game: %s: playing the headless demo (%s) instead\n", why.c_str(),
                         GAME_DEMO_SCRIPT);
            file.open(GAME_DEMO_SCRIPT);
            if (!file) {
                std::fprintf(stderr, "game: cannot read the demo script \"%s\"\n", GAME_DEMO_SCRIPT);
                return 2;
            }
            // The demo is a new player's first minutes: it plays on a fresh
            // save of its own, never on the player's.
            demoSave.path = makeScratchSave();
            if (demoSave.path.empty()) {
                std::fprintf(stderr, "game: cannot make a save directory for the demo\n");
                return 1;
            }
            std::fprintf(stderr, "game: the demo's save is %s (removed at the end)\n", demoSave.path.c_str());
            // Wherever the host was started, the pictures land where scripts/play puts them.
            options.pictureDir = GAME_DEMO_ROOT;
            std::fprintf(stderr, "game: the demo's screenshots are written under %s\n", GAME_DEMO_ROOT);
            options.saveDir = demoSave.path;
            options.headless = true;
            options.script = GAME_DEMO_SCRIPT;
            script = &file;
        }
    }
    host::Session session(options, std::cout);
    if (!session.setUp(&error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    if (window) window->attach(session);
    if (!session.launch()) {
        session.flushSave();
        std::fprintf(stderr, "game: the launch failed\n");
        return 1;
    }
    if (!script) return runForever(session);
    return runScript(session, *script, options.script == "-" ? "stdin" : options.script);
}
