/*
 * Drives run_send in-process, with string streams for input, output and error and an environment
 * value passed in. The target is either the real receiver, through running_server, or a
 * scripted_server that sends a fixed reply and records the raw request. The SendToReceiver tests
 * check the document that reaches the receiver's queue, byte for byte. The free tests check exit
 * codes and messages for argument mistakes, network failures and odd replies, and the exact HTTP
 * request on the wire.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <boost/asio/ip/tcp.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scripted_server.hpp"
#include "service/message_decoder.hpp"
#include "tests/http/loopback_client.hpp"
#include "tools/command.hpp"
#include "tools/options.hpp"

namespace korvanel::send {
namespace {

using http::testing::running_server;
using testing::scripted_server;
using args = std::vector<std::string>;

// Holds the exit code and everything written to the two output streams by one run_send call.
struct run_result {
    int code = -1;
    std::string out;
    std::string err;
};

// The defaults are empty input and an empty environment, so run_send sees no host or token unless
// a test passes one.
run_result run(const args& a, const std::string& input = {}, const environment& env = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = run_send(a, env, in, out, err);
    return {code, out.str(), err.str()};
}

args at(unsigned short port, args a) {
    a.insert(a.begin(), {"--host", "127.0.0.1", "--port", std::to_string(port)});
    return a;
}

Json::Value parse_json(const std::string& document) {
    Json::Value root;
    Json::Reader reader;
    // The false argument tells the reader not to collect comments. A parse failure is recorded as
    // a test failure, but whatever was read is still returned, so the caller's checks go on.
    EXPECT_TRUE(reader.parse(document, root, false)) << document;
    return root;
}

// A port that refuses: bound once, then released.
unsigned short closed_port() {
    // The acceptor is destroyed on return, which closes the socket, so nothing listens on the port
    // it had.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
    // A connect to this port is refused, unless another socket takes the port in between.
    return acceptor.local_endpoint().port();
}

// The tool against the real receiver; each body it queued, without the zero
// byte the receiver appends to a POST body.
class SendToReceiver : public ::testing::Test {
protected:
    run_result send(const args& a, const std::string& input = {}) {
        return run(at(receiver_.port(), a), input);
    }
    // Unlike send, this passes only --port, so the host must come from env or from a --host inside
    // a. a_ is scratch space that each call overwrites.
    run_result send_env(const args& a, const environment& env, const std::string& input = {}) {
        a_ = a;
        a_.insert(a_.begin(), {"--port", port()});
        return run(a_, input, env);
    }

    // An empty message means nothing was queued. A queued body must end in the receiver's zero
    // byte, which is checked before it is stripped.
    std::string queued_document() {
        std::string body = receiver_.server().pop_message();
        EXPECT_FALSE(body.empty()) << "nothing queued";
        if (body.empty()) return body;
        EXPECT_EQ(body.back(), '\0');
        body.pop_back();
        return body;
    }

    // This pops a message, so a non-empty queue loses its first message. The tests call it only at
    // their end, to show nothing was sent.
    bool queue_empty() { return receiver_.server().pop_message().empty(); }
    std::string port() const { return std::to_string(receiver_.port()); }

private:
    running_server receiver_;
    args a_;
};

TEST_F(SendToReceiver, TextArrivesByteExact) {
    // The title mixes quotes, backslashes, raw control bytes, the characters with JSON short
    // escapes, multi-byte text and a four-byte sequence. Together these reach every escaping path
    // of the encoder.
    const std::string title =
        "He said \"hi\" \\ C:\\temp\\ \x01\x1F\t\n\r\b\f \xE9\x80\x9A\xE7\x9F\xA5 \xF0\x9F\x94\x94";
    const std::string info =
        "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE5\xB0\x86\xE9\x87\x8D\xE5\x90"
        "\xAF / </script> \x7F";  // 服务器将重启
    const run_result r = send({"--title", title, "--info", info});
    ASSERT_EQ(r.code, exit_ok) << r.err;
    // A successful send without -v writes nothing to either stream.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    const std::string document = queued_document();
    const Json::Value root = parse_json(document);
    EXPECT_EQ(root["MsgType"].asString(), "Notification");
    EXPECT_EQ(root["Title"].asString(), title);
    EXPECT_EQ(root["Info"].asString(), info);
    // What the dispatcher makes of it.
    const DecodedMessage decoded = DecodeMessage(document);
    EXPECT_EQ(decoded.kind, DecodedMessage::Kind::Notification);
    EXPECT_EQ(decoded.title, title);
    EXPECT_EQ(decoded.info, info);
}

TEST_F(SendToReceiver, LinkRoundTripsThroughBase64) {
    // "a", "ab" and "abc" encode with two, one and no "=" of padding, so each padding case is
    // covered. The empty link must still produce a Link member.
    for (
        const std::string link : {
            "http://intranet/tickets?id=42&lang=zh#top",
            "https://\xE4\xBE\x8B\xE3\x81\x88.jp/\xE9\x80\x9A\xE7\x9F\xA5?q=a+b%20c",  // 例え.jp/通知
            "a",
            "ab",
            "abc",  // every padding length
            "",
        }) {
        // Short links are no web address: --force sends them all the same.
        const run_result r = send({"--force", "--title", "T", "--info", "I", "--link", link});
        ASSERT_EQ(r.code, exit_ok) << r.err;
        const std::string document = queued_document();
        EXPECT_TRUE(parse_json(document).isMember("Link"));
        // The link is compared after decoding, as the dispatcher sees it, not as Base64 text.
        EXPECT_EQ(DecodeMessage(document).link, link);
    }
}

TEST_F(SendToReceiver, GuidIsCarriedAndAbsentPartsAreLeftOut) {
    ASSERT_EQ(send({"--title", "T", "--info", "I", "--guid", "ticket-42 \xE9\x80\x9A"}).code,
              exit_ok);
    EXPECT_EQ(DecodeMessage(queued_document()).functionGuid, "ticket-42 \xE9\x80\x9A");

    // Empty title and info are still written, while the absent link and guid leave no members. The
    // expected text shows members in sorted key order, with no spaces.
    ASSERT_EQ(send({"--title", "", "--info", ""}).code, exit_ok);
    EXPECT_EQ(queued_document(), R"({"Info":"","MsgType":"Notification","Title":""})");
}

TEST_F(SendToReceiver, VerbosePrintsTheDocumentAndTheStatusLine) {
    const run_result r = send({"-v", "--title", "T", "--info", "\xE9\x80\x9A", "--link", "http://x/"});
    ASSERT_EQ(r.code, exit_ok) << r.err;
    // -v prints the document sent, a newline and then the reply's status line. The document is
    // taken from the queue, so what was printed and what arrived must match.
    EXPECT_EQ(r.out, queued_document() + "\nHTTP/1.0 200 OK\n");
}

TEST_F(SendToReceiver, AHostNameIsResolved) {
    // The receiver listens on IPv4 only: should "localhost" give ::1 first,
    // the tool has to go on to the next address.
    const run_result r =
        run({"--host", "localhost", "--port", port(), "--title", "T", "--info", "I"});
    ASSERT_EQ(r.code, exit_ok) << r.err;
    EXPECT_EQ(parse_json(queued_document())["Title"].asString(), "T");
}

TEST_F(SendToReceiver, JsonDocumentIsSentAsItStands) {
    // Comments, CRLF, unusual spacing and members the tool never writes.
    const std::string document =
        "// from a back-end job\r\n{ \"MsgType\" : \"Notification\",\r\n"
        "  /* block */ \"Title\":\"\xE9\x80\x9A\xE7\x9F\xA5\", \"Extra\": [1, 2.5, null] }\n";
    namespace fs = std::filesystem;
    // A non-ASCII file name checks that a UTF-8 path given as an argument opens the right file.
    const fs::path file =
        fs::temp_directory_path() / fs::path(u8"korvanel-send-\u901A\u77E5.json");  // 通知
    { std::ofstream(file, std::ios::binary) << document; }
    const std::u8string name = file.u8string();
    // The u8string is copied byte for byte into a std::string, which is the UTF-8 form of the
    // argument.
    const run_result from_file = send({"--json", std::string(name.begin(), name.end())});
    // The file is removed before the assertions, so a failed check does not leave it behind.
    fs::remove(file);
    ASSERT_EQ(from_file.code, exit_ok) << from_file.err;
    // Byte equality shows that the comments, CRLFs, spacing and extra member were neither parsed
    // away nor rewritten.
    EXPECT_EQ(queued_document(), document);

    const run_result from_stdin = send({"--json", "-"}, document);
    ASSERT_EQ(from_stdin.code, exit_ok) << from_stdin.err;
    EXPECT_EQ(queued_document(), document);
}

TEST_F(SendToReceiver, InvalidUtf8IsRefusedBeforeSending) {
    // Byte positions are counted from 0. "o", "k" and the space are bytes 0 to 2, so the C3 that
    // lacks its continuation is byte 3.
    const std::string bad = "ok \xC3\x28";  // C3 wants a continuation byte
    const std::pair<std::string, args> cases[] = {
        {"--title", {"--title", bad, "--info", "I"}},
        {"--info", {"--title", "T", "--info", bad}},
        {"--link", {"--title", "T", "--info", "I", "--link", bad}},
        {"--guid", {"--title", "T", "--info", "I", "--guid", bad}},
    };
    for (const auto& [option, a] : cases) {
        const run_result r = send(a);
        EXPECT_EQ(r.code, exit_bad_utf8) << option;
        EXPECT_NE(
            r.err.find(std::string("the value of ") + option + " is not valid UTF-8 (byte 3)"),
            std::string::npos)
            << r.err;
    }
    // C4 is followed by E3, which is not a continuation byte. The C4 sits after the ten characters
    // of {"Title":" and so is byte 10.
    const run_result document = send({"--json", "-"}, "{\"Title\":\"\xC4\xE3\"}");
    EXPECT_EQ(document.code, exit_bad_utf8);
    EXPECT_NE(document.err.find("standard input is not valid UTF-8 (byte 10)"), std::string::npos)
        << document.err;
    // Nothing from any refused case reached the receiver.
    EXPECT_TRUE(queue_empty());
}

TEST_F(SendToReceiver, UnusableDocumentsAreRefusedWithTheReason) {
    // Each input fails a different check: not JSON at all, JSON but not an object, a missing,
    // miscased or wrongly typed member, a Link that is not Base64 or decodes to a refused scheme,
    // or nesting 5000 deep. The unclosed object is 25 characters long, so its error is at column
    // 26, one past the end.
    const std::pair<std::string, std::string> inputs[] = {
        {"", "standard input is not a JSON document (line 1, column 1: "},
        {"   \n", "standard input is not a JSON document"},
        {"{\"MsgType\":\"Notification\"", "standard input is not a JSON document (line 1, column 26: "},
        {"MsgType=Notification", "is not a JSON document"},
        {"[1,2]", "standard input is not a JSON object: the program drops it"},
        {"{\"Title\":\"T\"}", "standard input has no MsgType \"Notification\""},
        {"{\"MsgType\":\"notification\"}", "has MsgType \"notification\", not \"Notification\""},
        {"{\"MsgType\":\"Notification\",\"Title\":42}", "has a Title that is a number, not a string"},
        {"{\"MsgType\":\"Notification\",\"Link\":\"http://x/\"}", "has a Link that is not Base64"},
        {"{\"MsgType\":\"Notification\",\"Link\":\"ZnRwOi8veC8=\"}", "decodes to \"ftp://x/\""},
        {std::string(5000, '[') + std::string(5000, ']'), "is nested deeper than a receiver reads JSON"},
    };
    for (const auto& [input, message] : inputs) {
        const run_result r = send({"--json", "-"}, input);
        EXPECT_EQ(r.code, exit_input) << input.substr(0, 80);
        EXPECT_EQ(r.err.rfind("korvanel-send: standard input ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // Every message starts with the same prefix naming the source and ends with the same hint
        // that --force overrides it.
        EXPECT_TRUE(r.err.ends_with(" (--force sends it anyway)\n")) << r.err;
    }
    // Built from arguments: a link that is no web address.
    const run_result link = send({"--title", "T", "--info", "I", "--link", "intranet/page"});
    EXPECT_EQ(link.code, exit_input);
    EXPECT_NE(link.err.find("the alert has a Link that decodes to \"intranet/page\", not an http://"),
              std::string::npos)
        << link.err;
    // Too big for a receiver.
    const run_result big = send({"--title", "T", "--info", std::string(1024 * 1024, 'x')});
    EXPECT_EQ(big.code, exit_input);
    EXPECT_NE(big.err.find("bytes; a receiver takes at most 1048576"), std::string::npos) << big.err;

    const run_result missing = send({"--json", "no/such/file.json"});
    EXPECT_EQ(missing.code, exit_input);
    EXPECT_EQ(missing.err.rfind("korvanel-send: no/such/file.json cannot be read: ", 0), 0u) << missing.err;
    // The message must go on past the colon with the system's reason, not stop there.
    EXPECT_GT(missing.err.size(), std::string("korvanel-send: no/such/file.json cannot be read: \n").size());
    EXPECT_TRUE(queue_empty());
}

TEST_F(SendToReceiver, ForceSendsWhatTheChecksRefuseAndSaysSo) {
    const std::string document = "{\"MsgType\":\"notification\",\"Title\":42}";
    const run_result r = send({"--force", "--json", "-"}, document);
    ASSERT_EQ(r.code, exit_ok) << r.err;
    // The document is sent unchanged and exits ok. The note names only the MsgType problem,
    // although Title is a number too.
    EXPECT_EQ(r.err, "korvanel-send: sent all the same (--force): standard input has MsgType \"notification\", "
                     "not \"Notification\": the program drops it\n");
    EXPECT_EQ(queued_document(), document);
}

TEST_F(SendToReceiver, AUtf8ByteOrderMarkIsSkippedWithANote) {
    const std::string document = R"({"MsgType":"Notification","Title":"T"})";
    // Only the three byte order mark bytes are dropped. The note goes to stderr and the exit code
    // is still exit_ok.
    const run_result r = send({"--json", "-"}, "\xEF\xBB\xBF" + document);
    ASSERT_EQ(r.code, exit_ok) << r.err;
    EXPECT_EQ(r.err, "korvanel-send: note: skipped the UTF-8 byte order mark at the start of standard input\n");
    EXPECT_EQ(queued_document(), document);

    // The length 6 is given because the literal holds zero bytes that would otherwise end the
    // string early. A leading FF FE is reported as UTF-16 rather than as bad UTF-8.
    const run_result utf16 = send({"--json", "-"}, std::string("\xFF\xFE{\0}\0", 6));
    EXPECT_EQ(utf16.code, exit_bad_utf8);
    EXPECT_NE(utf16.err.find("standard input is UTF-16"), std::string::npos) << utf16.err;
    EXPECT_TRUE(queue_empty());
}

TEST_F(SendToReceiver, TheTextCanComeFromStandardInputOrAfterTheOptions) {
    const std::string cjk = "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8";  // 服务器
    struct text_case {
        args a;
        std::string input;
        std::string info;
        std::string err;
    };
    // Info read from standard input loses only its trailing line breaks, so the inner CRLF stays.
    // A byte order mark there is skipped with a note, and empty input gives empty info. Words
    // after the options are joined with single spaces, and after -- even words starting with "-"
    // are text.
    const text_case cases[] = {
        {{"--title", "T", "--info", "-"}, "restarts at 22:00\n", "restarts at 22:00", ""},
        {{"--title", "T", "--info", "-"}, "two\r\nlines\r\n\r\n", "two\r\nlines", ""},
        {{"--title", "T", "--info", "-"}, "\xEF\xBB\xBF" + cjk, cjk,
         "korvanel-send: note: skipped the UTF-8 byte order mark at the start of standard input\n"},
        {{"--title", "T", "--info", "-"}, "", "", ""},
        {{"--title", "T", "restarts", "at", "22:00"}, "", "restarts at 22:00", ""},
        {{"--title", "T", "--", "-5", "--degrees"}, "", "-5 --degrees", ""},
    };
    for (const auto& c : cases) {
        const run_result r = send(c.a, c.input);
        ASSERT_EQ(r.code, exit_ok) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(DecodeMessage(queued_document()).info, c.info);
    }
    const run_result bad = send({"--title", "T", "--info", "-"}, "ok \xC3\x28");
    EXPECT_EQ(bad.code, exit_bad_utf8);
    // Standard input read for --info is named as the source, with the same 0-based byte offset.
    EXPECT_EQ(bad.err, "korvanel-send: standard input is not valid UTF-8 (byte 3)\n");
    EXPECT_TRUE(queue_empty());
}

TEST_F(SendToReceiver, HostComesFromTheEnvironmentWhenNotGiven) {
    // The first member of environment gives the host when no --host is given, and the second gives
    // the token.
    const run_result r = send_env({"--title", "T", "--info", "I"}, environment{"127.0.0.1", {}});
    ASSERT_EQ(r.code, exit_ok) << r.err;
    EXPECT_EQ(DecodeMessage(queued_document()).title, "T");
    // A --host given wins over the environment's.
    const run_result given =
        send_env({"--host", "127.0.0.1", "--title", "U", "--info", "I"}, environment{"no-such-host.invalid", {}});
    ASSERT_EQ(given.code, exit_ok) << given.err;
    EXPECT_EQ(DecodeMessage(queued_document()).title, "U");
}

TEST_F(SendToReceiver, ResultsGoToAFileAsJsonLines) {
    const auto file = std::filesystem::temp_directory_path() / "korvanel-send-results-test.jsonl";
    // With --results the result line goes to the file, and stdout stays empty.
    const run_result r = send({"--results", file.string(), "--title", "T", "--info", "I"});
    ASSERT_EQ(r.code, exit_ok) << r.err;
    EXPECT_EQ(r.out, "");
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const Json::Value json = parse_json(line);
    EXPECT_EQ(json["host"].asString(), "127.0.0.1");
    EXPECT_EQ(json["address"].asString(), "127.0.0.1:" + port());
    EXPECT_EQ(json["outcome"].asString(), "delivered");
    EXPECT_EQ(json["status"].asInt(), 200);
    EXPECT_TRUE(json["milliseconds"].isIntegral());
    // One host gives exactly one line.
    EXPECT_FALSE(std::getline(in, line));
    in.close();
    std::filesystem::remove(file);
    // Clears this send from the queue, so the later queue_empty check sees only the next send.
    queued_document();

    // A results file that cannot be written is an input error, found before anything is sent.
    const run_result unwritable = send({"--results", "no/such/folder/r.jsonl", "--title", "T", "--info", "I"});
    EXPECT_EQ(unwritable.code, exit_input);
    EXPECT_EQ(unwritable.err.rfind("korvanel-send: no/such/folder/r.jsonl cannot be written: ", 0), 0u)
        << unwritable.err;
    EXPECT_TRUE(queue_empty());
}

TEST(SendArguments, MistakesPrintTheReasonAndAShortUsageOnStderr) {
    const run_result r = run({"--title", "T", "--info", "I", "--port", "70000"});
    EXPECT_EQ(r.code, exit_usage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("korvanel-send: --port needs a number from 1 to 65535, not '70000'\n") +
                         short_usage());
    EXPECT_EQ(r.err.find("Exit codes"), std::string::npos);
}

TEST(SendArguments, HelpAndVersionGoToStdout) {
    const run_result r = run({"--help"});
    EXPECT_EQ(r.code, exit_ok);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, help_text());

    const run_result version = run({"--version"});
    EXPECT_EQ(version.code, exit_ok);
    EXPECT_EQ(version.err, "");
    // --version prints version_text followed by a single newline.
    EXPECT_EQ(version.out, version_text() + "\n");
}

TEST(SendErrors, UnresolvableHost) {
    // ".invalid" never resolves (RFC 6761).
    const run_result r =
        run({"--host", "no-such-host.invalid", "--title", "T", "--info", "I", "--timeout", "30"});
    EXPECT_EQ(r.code, exit_unresolved) << r.err;
    EXPECT_NE(r.err.find("cannot resolve host no-such-host.invalid"), std::string::npos) << r.err;
}

TEST(SendErrors, ConnectionRefused) {
    const unsigned short port = closed_port();
    const run_result r = run(at(port, {"--title", "T", "--info", "I"}));
    EXPECT_EQ(r.code, exit_refused) << r.err;
    // The message names the numeric address and port that refused.
    EXPECT_EQ(r.err,
              "korvanel-send: connection refused by 127.0.0.1:" + std::to_string(port) + "\n");
}

TEST(SendErrors, SilentServerTimesOutAfterReceivingTheWholeRequest) {
    const scripted_server silent(std::nullopt);
    const run_result r =
        run(at(silent.port(), {"--title", "T", "--info", "I", "--timeout", "0.3"}));
    EXPECT_EQ(r.code, exit_timed_out) << r.err;
    EXPECT_EQ(r.err, "korvanel-send: no reply from 127.0.0.1:" + std::to_string(silent.port()) +
                         " within 0.3 s\n");
    // The server reads but never answers, so the wait is for the reply. The check shows that the
    // whole request went out first.
    EXPECT_TRUE(testing::complete_body_size(silent.received()).has_value()) << silent.received();
}

TEST(SendErrors, ConnectTimesOutWhenTheListenerIsSwamped) {
    // A listener that never accepts, its backlog filled: further SYNs are
    // dropped and a connect waits.
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::acceptor listener(io);
    listener.open(asio::ip::tcp::v4());
    listener.bind({asio::ip::make_address_v4("127.0.0.1"), 0});
    // listen(0) asks for the smallest backlog the system allows, and nothing on this listener ever
    // accepts.
    listener.listen(0);
    const auto endpoint = listener.local_endpoint();
    std::vector<asio::ip::tcp::socket> fillers;
    for (int i = 0; i < 4; ++i) {
        // emplace_back returns the new socket, which the connect then uses. Keeping the sockets in
        // fillers holds their connections open for the whole test.
        fillers.emplace_back(io).async_connect(endpoint, [](const boost::system::error_code&) {});
    }
    // poll runs only the handlers that are ready and never waits, so the connects need not
    // complete.
    io.poll();

    const run_result r =
        run(at(endpoint.port(), {"--title", "T", "--info", "I", "--timeout", "0.3"}));
    EXPECT_EQ(r.code, exit_timed_out) << r.err;
    // "no connection" rather than "no reply" shows that the timeout hit during connect.
    EXPECT_EQ(r.err, "korvanel-send: no connection to 127.0.0.1:" +
                         std::to_string(endpoint.port()) + " within 0.3 s\n");
}

TEST(SendErrors, RepliesOtherThan200) {
    using http::ph_reply;
    struct scripted_reply {
        std::string answer;
        int code;
        std::string message;
    };
    // The server sends each reply once the request is in. A non-200 status from HTTP/1.0 or 1.1
    // gives exit_http_status and quotes the status line. Another protocol, HTTP/2, a two-digit
    // status or an empty close gives exit_failure. A 200 passes whatever its body or
    // Content-Length.
    const scripted_reply replies[] = {
        {http::testing::wire_reply(ph_reply::service_unavailable), exit_http_status,
         "the receiver answered HTTP/1.0 503 Service Unavailable\n"},
        {http::testing::wire_reply(ph_reply::bad_request), exit_http_status,
         "the receiver answered HTTP/1.0 400 Bad Request\n"},
        {"HTTP/1.1 201 Created\r\n\r\n", exit_http_status,
         "the receiver answered HTTP/1.1 201 Created\n"},
        {"SSH-2.0-OpenSSH_9.2\r\n", exit_failure, "not an HTTP reply: SSH-2.0-OpenSSH_9.2\n"},
        {"", exit_failure, "closed the connection without a reply\n"},
        {"HTTP/2 200\r\n\r\n", exit_failure, "not an HTTP reply: HTTP/2 200\n"},
        {"HTTP/1.0 20 OK\r\n\r\n", exit_failure, "not an HTTP reply: HTTP/1.0 20 OK\n"},
        // No Content-Length: the close ends the reply.
        {"HTTP/1.0 200 OK\r\n\r\nfine", exit_ok, ""},
        // Header names in any case; a body cut short or overlong still
        // carries its status.
        {"HTTP/1.0 200 OK\r\ncontent-length:3\r\n\r\n\"Y\"", exit_ok, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n\"Y", exit_ok, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 999999999\r\n\r\n" + std::string(70000, 'x'), exit_ok, ""},
        {"HTTP/1.0 403 Forbidden\r\nContent-Length: 5\r\n\r\nno", exit_http_status,
         "the receiver answered HTTP/1.0 403 Forbidden\n"},
    };
    for (const auto& reply : replies) {
        const scripted_server server(reply.answer);
        const run_result r = run(at(server.port(), {"--title", "T", "--info", "I"}));
        // The scripted answer is printed to show which case failed.
        EXPECT_EQ(r.code, reply.code) << reply.answer;
        EXPECT_TRUE(r.err.ends_with(reply.message)) << r.err;
    }
}

TEST(SendRequest, IsOneHttp10PostWithAnExactContentLength) {
    const scripted_server server(http::testing::wire_reply(http::ph_reply::ok));
    const std::string title = "\xE9\x80\x9A\xE7\x9F\xA5 \"q\"";
    const run_result r = run(at(server.port(), {"-v", "--title", title, "--info", "I"}));
    ASSERT_EQ(r.code, exit_ok) << r.err;

    const std::string request = server.received();
    // The request must be an HTTP/1.0 POST to /.
    EXPECT_EQ(request.rfind("POST / HTTP/1.0\r\n", 0), 0u) << request;
    const auto head_end = request.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos);
    const std::string body = request.substr(head_end + 4);
    // Content-Length must equal the bytes after the blank line. The multi-byte title makes a
    // character count differ from that byte count.
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos)
        << request;
    // -v output is checked against the exact body the server received.
    EXPECT_EQ(r.out, body + "\nHTTP/1.0 200 OK\n");
    EXPECT_EQ(parse_json(body)["Title"].asString(), title);
}

TEST(SendRequest, NamesTheReceiverAndCarriesTheToken) {
    struct header_case {
        args a;
        environment env;
        std::string expected;  // a header line, or "" for no Authorization
    };
    // A --token wins over the environment's token, and the environment's token is used when no
    // --token is given. With neither, no Authorization header is sent at all.
    const header_case cases[] = {
        {{"--token", "abc.DEF-123_~+/="}, {}, "\r\nAuthorization: Bearer abc.DEF-123_~+/=\r\n"},
        {{}, {{}, "from-env"}, "\r\nAuthorization: Bearer from-env\r\n"},
        {{"--token", "given"}, {{}, "from-env"}, "\r\nAuthorization: Bearer given\r\n"},
        {{}, {}, ""},
    };
    for (const auto& c : cases) {
        const scripted_server server(http::testing::wire_reply(http::ph_reply::ok));
        args a = at(server.port(), c.a);
        a.insert(a.end(), {"--title", "T", "--info", "I"});
        const run_result r = run(a, {}, c.env);
        ASSERT_EQ(r.code, exit_ok) << r.err;
        const std::string request = server.received();
        // The Host header carries both the host and the port.
        EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos)
            << request;
        EXPECT_NE(request.find("\r\nContent-Type: application/json; charset=utf-8\r\n"), std::string::npos);
        EXPECT_NE(request.find("\r\nUser-Agent: korvanel-send\r\n"), std::string::npos);
        if (c.expected.empty()) {
            EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
        } else {
            EXPECT_NE(request.find(c.expected), std::string::npos) << request;
        }
    }
}

TEST(SendRequest, BracketsAnIpv6LiteralInTheHostHeader) {
    std::optional<scripted_server> server;
    try {
        // The constructor throws when ::1 cannot be bound, and the test is then skipped.
        server.emplace(http::testing::wire_reply(http::ph_reply::ok), "::1");
    } catch (const std::exception&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    // Both the bare and the bracketed form must give a Host header with exactly one pair of
    // brackets.
    for (const char* host : {"::1", "[::1]"}) {
        const run_result r = run({"--host", host, "--port", std::to_string(server->port()), "--title", "T", "--info", "I"});
        ASSERT_EQ(r.code, exit_ok) << r.err;
        EXPECT_NE(server->received().find("\r\nHost: [::1]:" + std::to_string(server->port()) + "\r\n"),
                  std::string::npos)
            << server->received();
        // The server serves one connection only, so a fresh one is made for the next host.
        server.emplace(http::testing::wire_reply(http::ph_reply::ok), "::1");
    }
}

}  // namespace
}  // namespace korvanel::send
