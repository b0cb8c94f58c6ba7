#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/exit_codes.hpp"
#include "tools/options.hpp"

namespace korvanel::send {

// The whole tool behind main(): `args` are the UTF-8 arguments without the
// program name, `env` what the environment says; `in` is read for the
// sources given as "-".
int run_send(const std::vector<std::string>& args, const environment& env, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace korvanel::send
