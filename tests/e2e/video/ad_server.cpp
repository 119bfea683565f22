// Runs a program (the host) beside a loopback ad-configuration server: every
// request is answered 200 with the JSON of the file $AD_SERVER_REPLY, and
// the program finds the server through ADPIVOT_HOST and ADPIVOT_PASSWORD.
// The program is $AD_SERVER_PROGRAM, run with this launcher's arguments;
// its exit code is this launcher's (128 + N after signal N).
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "loopback_server.h"

extern char** environ;

int main(int argc, char** argv) {
    const char* program = std::getenv("AD_SERVER_PROGRAM");
    const char* replyFile = std::getenv("AD_SERVER_REPLY");
    if (!program || !replyFile) {
        std::fprintf(stderr, "ad_server: set AD_SERVER_PROGRAM and AD_SERVER_REPLY\n");
        return 2;
    }
    std::ifstream in(replyFile);
    if (!in) {
        std::fprintf(stderr, "ad_server: cannot read %s\n", replyFile);
        return 2;
    }
    std::stringstream body;
    body << in.rdbuf();
    const std::string reply = body.str();

    test_support::LoopbackServer server(
        [&reply](const std::string&) {
            return test_support::LoopbackServer::Reply{200, reply};
        },
        "application/json");
    ::setenv("ADPIVOT_HOST", server.host().c_str(), 1);
    ::setenv("ADPIVOT_PASSWORD", "e2eTest1", 1);
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);

    argv[0] = const_cast<char*>(program);
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "ad_server: cannot run %s\n", program);
        return 2;
    }
    (void)argc;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
