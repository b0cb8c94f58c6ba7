#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/command.hpp"

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A fleet keeps --parallel sockets open at once; the usual soft limit of
// 1024 descriptors would cut a large --parallel short.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

// POSIX arguments are taken to be UTF-8 already; the tool checks them.
int main(int argc, char** argv) {
    raise_descriptor_limit();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const korvanel::send::environment env{variable("KORVANEL_HOST"), variable("KORVANEL_TOKEN")};
    return korvanel::send::run_send(args, env, std::cin, std::cout, std::cerr);
}
