// The script commands of the host. Each command is one CommandSpec entry:
// the built-in ones sit in the table in commands.cpp; a command that lives in
// another file of the host registers itself with a static CommandRegistrar:
//
//   static host::CommandRegistrar tapNode({"tap-node", "tap-node NAME[/NAME...]", 1, 1,
//       [](host::Session& s, const host::Args& a) -> std::string { ... }});
//
// A handler returns "" on success or the message for a bad argument; the
// runner then stops the script with the line number and exit code 2.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

class Session;
using Args = std::vector<std::string>;
using CommandFn = std::function<std::string(Session&, const Args&)>;

struct CommandSpec {
    std::string name;
    std::string usage;
    int minArgs;
    int maxArgs;  // -1: any number
    CommandFn run;
};

// Adds a command (a later one of the same name replaces the earlier).
void registerCommand(CommandSpec command);
// Null when there is no such command.
const CommandSpec* findCommand(const std::string& name);

struct CommandRegistrar {
    explicit CommandRegistrar(CommandSpec command) { registerCommand(std::move(command)); }
};

// Splits a script line into words; "#" starts a comment, "\"...\"" quotes a
// word with spaces. False on an unterminated quote.
bool splitLine(const std::string& line, Args* words);

}  // namespace host
