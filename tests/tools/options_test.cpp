/*
 * Tests parse_args, which turns the command line and the environment into one of four results:
 * send_options, usage_error, help_request or version_request. The tests cover defaults, the two
 * option spellings, values taken verbatim, text after the options, repeated hosts, and the
 * environment filling in host and token. They also cover numeric ranges and refusal messages. A
 * final test checks the short usage, the full help and the version text.
 */
#include "tools/options.hpp"

#include <gtest/gtest.h>

namespace korvanel::send {
namespace {

using namespace std::chrono_literals;
using args = std::vector<std::string>;

// Records a failure and returns default send_options when the parse does not give options, so the
// expectations that follow still run rather than crash.
send_options parse_ok(const args& a, const environment& env = {}) {
    const parsed_args parsed = parse_args(a, env);
    if (const auto* error = std::get_if<usage_error>(&parsed)) {
        ADD_FAILURE() << "refused: " << error->message;
        return {};
    }
    const auto* options = std::get_if<send_options>(&parsed);
    if (!options) {
        ADD_FAILURE() << "no options";
        return {};
    }
    return *options;
}

// Any result that is not a usage_error, including help or version, comes back as "(accepted)", so
// a missing refusal shows up as a failed substring match.
std::string refusal(const args& a, const environment& env = {}) {
    const parsed_args parsed = parse_args(a, env);
    const auto* error = std::get_if<usage_error>(&parsed);
    return error ? error->message : "(accepted)";
}

// Without --host or an environment host, the single host is localhost.
TEST(ParseArgs, DefaultsWhenOnlyTheRequiredPartsAreGiven) {
    const send_options o = parse_ok({"--title", "T", "--info", "I"});
    EXPECT_EQ(o.hosts, args{"localhost"});
    EXPECT_FALSE(o.hosts_file);
    EXPECT_FALSE(o.fleet());
    EXPECT_EQ(o.port, "8086");
    EXPECT_EQ(o.timeout, 10s);
    EXPECT_EQ(o.parallel, 256u);
    EXPECT_FALSE(o.token);
    EXPECT_FALSE(o.results);
    EXPECT_FALSE(o.force);
    EXPECT_FALSE(o.verbose);
    EXPECT_EQ(o.title, "T");
    EXPECT_EQ(o.info, "I");
    EXPECT_FALSE(o.info_from_stdin);
    EXPECT_FALSE(o.link);
    EXPECT_FALSE(o.guid);
    EXPECT_FALSE(o.json_source);
}

// Each pair must give the same options: "--name value" and "--name=value" are the same, and -v
// stands for --verbose.
TEST(ParseArgs, EveryOptionInBothSpellings) {
    for (const args& a : {
             args{"--host", "10.0.0.7", "--port", "9000", "--title", "T", "--info", "I", "--link",
                  "http://x/", "--guid", "G", "--timeout", "2.5", "--verbose", "--token", "s3cret",
                  "--parallel", "16", "--results", "out.jsonl", "--force"},
             args{"--host=10.0.0.7", "--port=9000", "--title=T", "--info=I", "--link=http://x/",
                  "--guid=G", "--timeout=2.5", "-v", "--token=s3cret", "--parallel=16",
                  "--results=out.jsonl", "--force"},
         }) {
        const send_options o = parse_ok(a);
        EXPECT_EQ(o.hosts, args{"10.0.0.7"});
        EXPECT_EQ(o.port, "9000");
        EXPECT_EQ(o.title, "T");
        EXPECT_EQ(o.info, "I");
        EXPECT_EQ(o.link, "http://x/");
        EXPECT_EQ(o.guid, "G");
        EXPECT_EQ(o.timeout, 2500ms);
        EXPECT_TRUE(o.verbose);
        EXPECT_EQ(o.token, "s3cret");
        EXPECT_EQ(o.parallel, 16u);
        EXPECT_EQ(o.results, "out.jsonl");
        EXPECT_TRUE(o.force);
    }
}

TEST(ParseArgs, ValuesAreTakenVerbatim) {
    // A value may look like an option, hold '=' or be empty.
    const send_options o = parse_ok({"--title", "--info", "--info", "-5 = x", "--guid="});
    EXPECT_EQ(o.title, "--info");
    EXPECT_EQ(o.info, "-5 = x");
    EXPECT_EQ(o.guid, "");
    EXPECT_EQ(parse_ok({"--title=a=b", "--info", ""}).title, "a=b");
    // The value of the option before is never split at '='.
    const send_options v = parse_ok({"--title", "--info=x", "--info", "--guid=y"});
    EXPECT_EQ(v.title, "--info=x");
    EXPECT_EQ(v.info, "--guid=y");
    EXPECT_FALSE(v.guid);
}

TEST(ParseArgs, TextAfterTheOptionsIsTheAlertsText) {
    // Leftover words are joined with single spaces to form the info text.
    EXPECT_EQ(parse_ok({"--title", "T", "restarts", "at", "22:00"}).info, "restarts at 22:00");
    // After "--" words may look like options.
    const send_options o = parse_ok({"--title", "T", "--", "-5", "--host", "degrees"});
    EXPECT_EQ(o.info, "-5 --host degrees");
    // "--host" after "--" is only a word of the text, so the host stays at its default.
    EXPECT_EQ(o.hosts, args{"localhost"});
    EXPECT_EQ(parse_ok({"--title", "T", "--", ""}).info, "");
}

// The text is read later from standard input, so info stays empty here.
TEST(ParseArgs, InfoDashReadsStandardInput) {
    const send_options o = parse_ok({"--title", "T", "--info", "-"});
    EXPECT_TRUE(o.info_from_stdin);
    EXPECT_EQ(o.info, "");
    // As text after "--", a dash is just a dash.
    EXPECT_EQ(parse_ok({"--title", "T", "--", "-"}).info, "-");
}

TEST(ParseArgs, HostsRepeatAndMakeAFleet) {
    const send_options o = parse_ok({"--host", "a", "--title", "T", "--host", "b", "--info", "I"});
    EXPECT_EQ(o.hosts, (args{"a", "b"}));
    // Two hosts, or a hosts file, make a fleet.
    EXPECT_TRUE(o.fleet());

    const send_options listed = parse_ok({"--hosts", "fleet.txt", "--title", "T", "--info", "I"});
    EXPECT_TRUE(listed.hosts.empty());
    EXPECT_EQ(listed.hosts_file, "fleet.txt");
    EXPECT_TRUE(listed.fleet());
}

TEST(ParseArgs, EnvironmentSuppliesHostAndTokenUnlessTheCommandLineDoes) {
    // The fields are host first and then token.
    const environment env{"desk-17", "from-env"};
    const send_options from_env = parse_ok({"--title", "T", "--info", "I"}, env);
    EXPECT_EQ(from_env.hosts, args{"desk-17"});
    EXPECT_EQ(from_env.token, "from-env");

    const send_options given = parse_ok({"--host", "desk-9", "--token", "given", "--title", "T", "--info", "I"}, env);
    EXPECT_EQ(given.hosts, args{"desk-9"});
    EXPECT_EQ(given.token, "given");
    // A hosts list replaces the environment's host too.
    EXPECT_TRUE(parse_ok({"--hosts", "-", "--title", "T", "--info", "I"}, env).hosts.empty());
    // Empty variables count as unset.
    const send_options empty = parse_ok({"--title", "T", "--info", "I"}, environment{"", ""});
    EXPECT_EQ(empty.hosts, args{"localhost"});
    EXPECT_FALSE(empty.token);
}

TEST(ParseArgs, JsonSourceStandsAlone) {
    EXPECT_EQ(parse_ok({"--json", "-"}).json_source, "-");
    EXPECT_EQ(parse_ok({"--json=doc.json", "--port", "1"}).json_source, "doc.json");
}

TEST(ParseArgs, FractionalTimeoutRoundsUpToAMillisecond) {
    // 0.0001 s is 0.1 ms, which rounds up to 1 ms so the timeout never becomes zero. 86400 s is
    // the top of the accepted range.
    EXPECT_EQ(parse_ok({"--json", "-", "--timeout", "0.0001"}).timeout, 1ms);
    EXPECT_EQ(parse_ok({"--json", "-", "--timeout", "86400"}).timeout, 86400s);
}

// Help wins over both an earlier valid option and a later unknown one. Version wins even after an
// unknown option, so an unknown word does not end the parse before these are seen.
TEST(ParseArgs, HelpAndVersionStopTheParse) {
    for (const args& a : {args{"--help"}, args{"-h"}, args{"--title", "T", "--help", "--bogus"},
                          args{"--port", "0", "-h"}}) {
        EXPECT_TRUE(std::holds_alternative<help_request>(parse_args(a))) << a.size();
    }
    EXPECT_TRUE(std::holds_alternative<version_request>(parse_args({"--version"})));
    EXPECT_TRUE(std::holds_alternative<version_request>(parse_args({"--bogus", "--version"})));
    // After "--" they are words of the text.
    EXPECT_EQ(parse_ok({"--title", "T", "--", "--help"}).info, "--help");
}

TEST(ParseArgs, RefusesBadArguments) {
    const std::pair<args, std::string> cases[] = {
        {{}, "--title and --info (or the text after the options) are required"},
        {{"--title", "T"}, "--title and --info"},
        {{"--info", "I"}, "--title and --info"},
        {{"--title", "T", "--info"}, "--info"},
        {{"--title", "T", "--info", "I", "--colour", "red"}, "--colour"},
        {{"--title", "T", "--info", "I", "extra"}, "the alert's text is given twice"},
        {{"--title", "T", "--title", "U", "--info", "I"}, "--title given twice"},
        {{"--json", "a", "--json", "b"}, "--json given twice"},
        {{"--json", "-", "--title", "T"}, "cannot be combined"},
        {{"--json", "-", "--guid", "G"}, "cannot be combined"},
        {{"--json", "-", "words"}, "cannot be combined"},
        {{"--json", "-", "--verbose=yes"}, "--verbose takes no value"},
        {{"--json", "-", "--force="}, "--force takes no value"},
        {{"--json", "-", "--host", ""}, "--host must not be empty"},
        {{"--json", "-", "--token", "two words"}, "--token must be printable ASCII"},
        {{"--json", "-", "--token", "line\r\nX-Evil: 1"}, "--token must be printable ASCII"},
        {{"--json", "-", "--token", ""}, "--token must be printable ASCII"},
        {{"--json", "-", "--hosts", "-"}, "only one of --json -, --info - and --hosts -"},
        {{"--title", "T", "--info", "-", "--hosts", "-"}, "only one of"},
    };
    // Each expected message is a fragment that the refusal must contain.
    for (const auto& [a, message] : cases) {
        const std::string got = refusal(a);
        EXPECT_NE(got.find(message), std::string::npos) << "expected '" << message << "', got '" << got << "'";
    }
    // The token from the environment must pass the same printable-ASCII rule as --token.
    EXPECT_NE(refusal({"--json", "-"}, environment{{}, "bad token"}).find("KORVANEL_TOKEN must be printable ASCII"),
              std::string::npos);
}

TEST(ParseArgs, RefusesNumbersOutOfRangeAndSaysTheRange) {
    // Only plain decimal digits are accepted: a sign, a space, hex, extra characters and values
    // outside 1–65535 are all refused with the same message.
    for (const char* port : {"0", "65536", "99999", "-1", "80a", "", " 80", "+80", "123456", "0x50"}) {
        EXPECT_EQ(refusal({"--json", "-", "--port", port}),
                  "--port needs a number from 1 to 65535, not '" + std::string(port) + "'");
    }
    // A leading zero is still read as a decimal number.
    for (const char* port : {"1", "65535", "08086"}) {
        EXPECT_TRUE(std::holds_alternative<send_options>(parse_args({"--json", "-", "--port", port}))) << port;
    }
    // The timeout must be a plain decimal above 0 and at most 86400. An exponent, inf, nan or a
    // unit suffix is refused.
    for (const char* seconds : {"0", "0.0", "-1", "abc", "", ".", "1e3", "1e9", "inf", "nan", "86401", "2s"}) {
        EXPECT_EQ(refusal({"--json", "-", "--timeout", seconds}),
                  "--timeout needs seconds above 0 and at most 86400, as in 2.5, not '" + std::string(seconds) + "'");
    }
    // The parallel count must be from 1 to 10000, in plain decimal digits.
    for (const char* parallel : {"0", "10001", "-4", "1e2", "0x10", ""}) {
        EXPECT_EQ(refusal({"--json", "-", "--parallel", parallel}),
                  "--parallel needs a number from 1 to 10000, not '" + std::string(parallel) + "'");
    }
    EXPECT_EQ(parse_ok({"--json", "-", "--parallel", "10000"}).parallel, 10000u);
}

// The short usage starts with the program name, runs to at most five lines and points to --help.
// The full help must name every option, both environment variables and the exit codes.
TEST(Usage, ShortOnAMistakeWholeOnHelp) {
    const std::string usage = short_usage();
    const std::string help = help_text();
    EXPECT_TRUE(usage.starts_with("usage: korvanel-send"));
    EXPECT_LE(std::count(usage.begin(), usage.end(), '\n'), 5);
    EXPECT_NE(usage.find("--help"), std::string::npos);
    for (const char* option : {"--host", "--hosts", "--port", "--token", "--timeout", "--parallel", "--results",
                               "--json", "--title", "--info", "--link", "--guid", "--force", "--verbose",
                               "--version", "KORVANEL_HOST", "KORVANEL_TOKEN", "Exit codes"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(version_text().rfind("korvanel-send ", 0), 0u);
    EXPECT_GT(version_text().size(), std::string("korvanel-send ").size());
}

}  // namespace
}  // namespace korvanel::send
