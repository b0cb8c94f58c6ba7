/*
 * Runs the whole send command: parse the arguments, gather the hosts, load or build the JSON
 * document, check it with check_document, then deliver it to every host and report each result.
 * Help, version and usage errors return before any input is read. Hosts are gathered before the
 * document, so when both come from `in`, the hosts file is read first. Per-host results go to
 * stdout as JSON lines, to a results file, or as human lines, depending on --results and fleet
 * mode. The tally of results gives the exit code.
 */
#include "tools/command.hpp"

#include <memory>
#include <optional>
#include <ostream>

#include "tools/document_check.hpp"
#include "tools/file_io.hpp"
#include "tools/fleet.hpp"
#include "tools/input.hpp"
#include "tools/message.hpp"
#include "tools/options.hpp"
#include "tools/report.hpp"
#include "tools/text.hpp"

namespace korvanel::send {

namespace {

// Starts every message written to `err`, so the tool's own lines stand apart from the system's
// words inside them.
constexpr const char* prefix = "korvanel-send: ";

// When `exit` is not exit_ok, `document` and `name` are empty and the caller returns `exit` as it
// is.
struct document_or_exit {
    std::string document;
    std::string name;  // how messages call it
    int exit = exit_ok;
};

// Says on `err` why a text could not be read, or that its byte order mark
// was skipped; true when it was read.
bool report_read(const text_input& text, std::ostream& err) {
    if (text.code != exit_ok) {
        err << prefix << text.name << ' ' << text.error << '\n';
        return false;
    }
    if (text.bom_skipped) {
        err << prefix << "note: skipped the UTF-8 byte order mark at the start of " << text.name << '\n';
    }
    return true;
}

document_or_exit load_document(const std::string& source, std::istream& in, std::ostream& err) {
    text_input text = read_text(source, in);
    // A failed read gives back the read's own code, so a missing file and an unreadable stream
    // keep their distinct exit codes.
    if (!report_read(text, err)) return {{}, {}, text.code};
    return {std::move(text.bytes), text.name, exit_ok};
}

// `options` is taken by value so that `info` can be replaced by the text read from standard input
// without touching the caller's copy.
document_or_exit make_document(send_options options, std::istream& in, std::ostream& err) {
    if (options.info_from_stdin) {
        text_input text = read_text(standard_input, in);
        if (!report_read(text, err)) return {{}, {}, text.code};
        // Standard input is checked here, under its own name, and the loop below skips --info when
        // it came from stdin, so that text is never checked twice under the wrong label.
        if (const auto bad = find_invalid_utf8(text.bytes)) {
            err << prefix << text.name << " is not valid UTF-8 (byte " << *bad << ")\n";
            return {{}, {}, exit_bad_utf8};
        }
        // `echo` and here-documents end the text with a line end nobody meant to show.
        while (!text.bytes.empty() && (text.bytes.back() == '\n' || text.bytes.back() == '\r')) {
            text.bytes.pop_back();
        }
        options.info = std::move(text.bytes);
    }
    // Each flag paired with its value, or nullptr when the option was not given or --info came
    // from stdin. The first invalid value stops the run and is reported with the byte offset of
    // its first bad byte.
    const std::pair<const char*, const std::string*> texts[] = {
        {"--title", &options.title},
        {"--info", options.info_from_stdin ? nullptr : &options.info},
        {"--link", options.link ? &*options.link : nullptr},
        {"--guid", options.guid ? &*options.guid : nullptr},
    };
    for (const auto& [name, text] : texts) {
        if (!text) continue;
        if (const auto bad = find_invalid_utf8(*text)) {
            err << prefix << "the value of " << name << " is not valid UTF-8 (byte " << *bad << ")\n";
            return {{}, {}, exit_bad_utf8};
        }
    }
    // The document is built only once every text in it is known to be UTF-8.
    return {build_document(options), "the alert", exit_ok};
}

// The hosts to send to: every --host, then the lines of --hosts.
std::optional<std::vector<std::string>> gather_hosts(const send_options& options, std::istream& in,
                                                     std::ostream& err, int& exit) {
    // The --host values come first and the lines of the hosts file are appended after them. `exit`
    // is set only when nullopt is returned.
    std::vector<std::string> hosts = options.hosts;
    if (!options.hosts_file) return hosts;
    const text_input text = read_text(*options.hosts_file, in);
    if (text.code != exit_ok) {
        err << prefix << text.name << ' ' << text.error << '\n';
        exit = text.code;
        return std::nullopt;
    }
    if (const auto bad = find_invalid_utf8(text.bytes)) {
        err << prefix << text.name << " is not valid UTF-8 (byte " << *bad << ")\n";
        exit = exit_bad_utf8;
        return std::nullopt;
    }
    // A hosts file that parses badly counts as unreadable input, so it exits with exit_input.
    const hosts_list list = parse_hosts(text.bytes);
    if (!list.error.empty()) {
        err << prefix << text.name << ' ' << list.error << '\n';
        exit = exit_input;
        return std::nullopt;
    }
    hosts.insert(hosts.end(), list.hosts.begin(), list.hosts.end());
    return hosts;
}

}  // namespace

int run_send(const std::vector<std::string>& args, const environment& env, std::istream& in,
             std::ostream& out, std::ostream& err) {
    // `parsed` holds exactly one of four alternatives. After the three checks below, only
    // send_options is left, so the std::get cannot throw.
    const parsed_args parsed = parse_args(args, env);
    if (std::holds_alternative<help_request>(parsed)) {
        out << help_text();
        return exit_ok;
    }
    if (std::holds_alternative<version_request>(parsed)) {
        out << version_text() << '\n';
        return exit_ok;
    }
    if (const auto* error = std::get_if<usage_error>(&parsed)) {
        err << prefix << error->message << '\n' << short_usage();
        return exit_usage;
    }
    const auto& options = std::get<send_options>(parsed);

    int exit = exit_ok;
    const auto hosts = gather_hosts(options, in, err, exit);
    if (!hosts) return exit;

    // A --json source is sent as given, while otherwise the document is built from the options.
    // Both go through the same check, so a hand-written document is held to the program's reading
    // too.
    document_or_exit doc = options.json_source ? load_document(*options.json_source, in, err)
                                               : make_document(options, in, err);
    if (doc.exit != exit_ok) return doc.exit;
    if (const auto problem = check_document(doc.document)) {
        // Without --force the problem's own code is the exit code. With it, the problem is only
        // noted on `err` and the send goes ahead.
        if (!options.force) {
            err << prefix << doc.name << ' ' << problem->reason << " (--force sends it anyway)\n";
            return problem->code;
        }
        err << prefix << "sent all the same (--force): " << doc.name << ' ' << problem->reason << '\n';
    }
    if (options.verbose) out << doc.document << '\n';

    std::unique_ptr<output_file> results_file;
    // A results destination equal to the standard input name means JSON lines on stdout, in place
    // of the human lines. Any other name is opened before delivery, so a file that cannot be
    // created stops the run before anything is sent.
    const bool results_to_stdout = options.results == standard_input;
    if (options.results && !results_to_stdout) {
        results_file = std::make_unique<output_file>(*options.results);
        if (!results_file->error().empty()) {
            err << prefix << *options.results << " cannot be written: " << results_file->error() << '\n';
            return exit_input;
        }
    }

    delivery what;
    what.port = options.port;
    what.timeout = options.timeout;
    what.parallel = options.parallel;
    what.token = options.token;
    // One shared, const copy of the document is handed to every delivery.
    what.document = std::make_shared<const std::string>(std::move(doc.document));

    const bool fleet = options.fleet();
    tally results;
    bool results_ok = true;
    // The callback runs once for each host's result and flushes `out` each time, so lines appear
    // as results come in.
    deliver(*hosts, what, [&](const host_result& result) {
        results.add(result);
        if (results_to_stdout) {
            out << result_json_line(result) << '\n';
        } else if (results_file && results_ok) {
            // After the first failed write, `results_ok` stays false and later results are no
            // longer written. The failure is reported once, after delivery ends.
            results_ok = results_file->write(result_json_line(result) + "\n");
        }
        // In fleet mode, each host gets one line on `out`. With a single host, success is silent
        // unless --verbose is given, and a failure's detail goes to `err`.
        if (fleet) {
            if (!results_to_stdout) {
                out << result_line(result);
                if (options.verbose && result.outcome == outcome::delivered) out << ' ' << result.status_line;
                out << '\n';
            }
        } else if (result.outcome == outcome::delivered) {
            if (options.verbose) out << result.status_line << '\n';
        } else {
            err << prefix << result.detail << '\n';
        }
        out.flush();
    });
    if (fleet) err << prefix << results.summary() << '\n';
    if (!results_ok) {
        err << prefix << *options.results << " cannot be written: " << results_file->error() << '\n';
        // A failed results file turns an otherwise clean run into exit_input. It does not hide a
        // delivery failure's own code.
        if (results.exit() == exit_ok) return exit_input;
    }
    return results.exit();
}

}  // namespace korvanel::send
