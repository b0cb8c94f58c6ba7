#pragma once

namespace korvanel::send {

// The documented exit codes; scripts rely on them, so they never move.
enum exit_code : int {
    exit_ok = 0,           // every receiver answered 200
    exit_failure = 1,      // other network or protocol failure
    exit_usage = 2,        // bad arguments
    exit_bad_utf8 = 3,     // an argument or the document is not UTF-8
    exit_input = 4,        // input unreadable, or a document the program would not show
    exit_unresolved = 5,   // host name not resolvable
    exit_refused = 6,      // connection refused
    exit_timed_out = 7,    // --timeout passed
    exit_http_status = 8,  // the reply was not 200
};

}  // namespace korvanel::send
