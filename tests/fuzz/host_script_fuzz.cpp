// The host's script lines and flags: split, looked up, checked for their
// argument counts and run against an unlaunched session (an empty scene, no
// game), as the runner does; `wait` is held to a second and `screenshot` is
// not run, so that an input stays quick and writes nothing.
#include <cstdio>
#include <sstream>
#include <vector>

#include "commands.h"
#include "engine/base/user_default.h"
#include "fuzz_support.h"
#include "options.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    engine::Clock::setFixed(fuzz::kEpoch);
    // Each input starts from an empty store when the one before wrote to it.
    static bool wrote = false;
    if (wrote) {
        const std::string file = engine::UserDefault::getInstance()->path();
        engine::UserDefault::destroyInstance();
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((file + suffix).c_str());
        wrote = false;
    }
    std::ostringstream out;
    host::Options options;
    options.headless = true;
    host::Session session(options, out);
    std::istringstream in(fuzz::text(data, size));
    std::string line;
    host::Args words;
    while (std::getline(in, line)) {
        if (!host::splitLine(line, &words) || words.empty()) continue;
        // The same words as flags of the command line.
        std::vector<char*> argv;
        std::string program = "game";
        argv.push_back(&program[0]);
        for (std::string& w : words) argv.push_back(&w[0]);
        host::Options parsed;
        std::string error;
        (void)host::parseOptions(static_cast<int>(argv.size()), argv.data(), &parsed, &error);

        const std::string name = words.front();
        words.erase(words.begin());
        const host::CommandSpec* command = host::findCommand(name);
        if (!command) continue;
        const int argc = static_cast<int>(words.size());
        if (argc < command->minArgs || (command->maxArgs >= 0 && argc > command->maxArgs)) continue;
        if (name == "screenshot" || name == "quit") continue;
        int64_t micros = 0;
        if (name == "wait" && host::parseDecimalSeconds(words[0], &micros) && micros > 1000000) continue;
        if (name == "set") wrote = true;
        (void)command->run(session, words);
        if (out.tellp() > (1 << 20)) out.str("");
    }
    return 0;
}
