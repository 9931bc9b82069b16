/*
 * Runs one settings command against the store on disk, in two stages. The arguments are first
 * split into options and plain words, and the words are matched against a table that fixes how
 * many arguments a command takes; a mistake there ends with the usage text and exit code 2. Then
 * the store is opened: list and get print from it and return, while set, delete and reset change
 * it and go on to save. A new command needs an entry in the table and a branch of its own ahead of
 * the final one.
 */
#include "SettingsCommand.h"

#include "DataDirectory.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace app {
namespace {

constexpr const char* usageText =
    "usage: formshift settings [--data-dir DIR] COMMAND\n"
    "commands:\n"
    "  list [--json]     print every saved setting as KEY=VALUE, sorted by key; a key holding '=',\n"
    "                    quotes, a backslash, control characters or edge spaces is printed as a\n"
    "                    quoted JSON string; with --json: one JSON object\n"
    "  get KEY           print the value of KEY (0 when it is not set)\n"
    "  set KEY VALUE     save VALUE, a 32-bit signed decimal integer, under KEY\n"
    "  delete KEY        remove KEY\n"
    "  reset             remove every setting\n"
    "options:\n"
    "  --data-dir DIR    use the store in DIR instead of the default data directory\n"
    "  --help            print this text\n";

// Returns the exit code for wrong usage, so a caller can report the problem and leave in one
// statement.
int usageError(std::ostream& err, const std::string& problem) {
    err << "formshift settings: " << problem << "\n" << usageText;
    return 2;
}

std::optional<int> parseInt(const std::string& text) {
    // from_chars takes an optional '-' and digits only; the whole word must be consumed.
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // from_chars stops without an error at the first character that is no digit, so '12x' reads as
    // 12 with stop at the 'x'; comparing stop with the end rejects it. '2147483648' is refused
    // through error, being one above the int range.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

struct Invocation {
    std::filesystem::path dataDir;
    // The command comes first, then its arguments in the order given.
    std::vector<std::string> words;
    bool help = false;
    bool json = false;
};

// Returns an empty string on success, else what is wrong.
std::string parse(const std::vector<std::string>& args, Invocation& invocation) {
    bool dataDirGiven = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A single dash does not mark an option, so 'set k -5' needs no escape. After a bare '--'
        // the rest are plain words, so 'get -- --x' asks for the key '--x'.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            invocation.words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            invocation.help = true;
        } else if (arg == "--json") {
            invocation.json = true;
        } else if (arg == "--data-dir") {
            if (dataDirGiven) return "--data-dir given more than once";
            if (i + 1 == args.size() || args[i + 1].empty()) return "--data-dir needs a directory";
            // The increment steps over the directory, which the next pass would otherwise take for
            // a word or an option.
            invocation.dataDir = args[++i];
            dataDirGiven = true;
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    if (!dataDirGiven) invocation.dataDir = defaultDataDirectory();
    return {};
}

struct CommandShape {
    const char* name;
    size_t arguments;
    // Starts with a space because it is appended straight after "takes" in the error message.
    const char* argumentNames;
};

constexpr CommandShape commands[] = {
    {"list", 0, ""}, {"get", 1, " KEY"}, {"set", 2, " KEY VALUE"}, {"delete", 1, " KEY"}, {"reset", 0, ""},
};

} // namespace

int runSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Invocation invocation;
    if (const std::string problem = parse(args, invocation); !problem.empty())
        return usageError(err, problem);
    // Help wins over a missing or unknown command, but not over an error from parse: '--help
    // --bogus' is still wrong usage.
    if (invocation.help) {
        out << usageText;
        return 0;
    }
    if (invocation.words.empty()) return usageError(err, "no command given");

    const std::string& command = invocation.words[0];
    const CommandShape* shape = nullptr;
    for (const CommandShape& candidate : commands)
        if (command == candidate.name) shape = &candidate;
    if (!shape) return usageError(err, "unknown command '" + command + "'");
    // At least the command is present here, so the subtraction cannot wrap. 'set k 5' has three
    // words, which leaves the two arguments its entry asks for.
    if (invocation.words.size() - 1 != shape->arguments)
        return usageError(err, "'" + command + "' takes" +
                                   (shape->arguments ? std::string(shape->argumentNames) : " no arguments"));

    std::string key;
    if (shape->arguments >= 1) {
        key = invocation.words[1];
        if (const std::string problem = engine::SettingsStore::keyProblem(key); !problem.empty())
            return usageError(err, problem);
    }
    // Holds a number past this block for 'set' alone, which is what lets the set branch
    // dereference it unchecked.
    std::optional<int> value;
    if (shape->arguments == 2) {
        value = parseInt(invocation.words[2]);
        if (!value)
            return usageError(err, "'" + invocation.words[2] + "' is not a 32-bit signed decimal integer");
    }

    // parse cannot decide this, since --json may stand before the command as well as after it.
    if (invocation.json && command != "list") return usageError(err, "--json is only used with 'list'");

    // Everything above is checked before the store is touched, so wrong usage changes nothing on disk.
    engine::SettingsStore store(invocation.dataDir);
    if (store.unusable()) {
        err << "formshift settings: cannot use the settings store in " << invocation.dataDir.string()
            << " (see the warning above)\n";
        return 1;
    }

    if (command == "list") {
        // A plain key prints as it is; one that holds '=', a quote, a backslash, a control character or
        // edge spaces is quoted and escaped as a JSON string, so every line reads back one way.
        const auto quoted = [](const std::string& text) {
            // The test for empty comes first because front() and back() are undefined on an empty
            // string.
            const bool plain = !text.empty() && text.front() != ' ' && text.back() != ' ' &&
                               std::none_of(text.begin(), text.end(), [](char c) {
                                   // Where char is signed, a UTF-8 byte such as 0xC3 is negative
                                   // and would pass for a control character below 0x20.
                                   const auto u = static_cast<unsigned char>(c);
                                   return c == '=' || c == '"' || c == '\\' || u < 0x20 || u == 0x7F;
                               });
            // With the value 5, the key a=b prints as "a=b"=5. A plain key holds no quote, so a
            // leading quote marks the JSON form. The replace handler substitutes bytes that are
            // not valid UTF-8, where the default one would throw.
            return plain
                       ? text
                       : nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        if (invocation.json) {
            // Made an object explicitly: a default json value is null, so an empty store would
            // print null instead of {}.
            nlohmann::json all = nlohmann::json::object();
            for (const auto& [k, v] : store.values())
                all[k] = v;
            out << all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            return 0;
        }
        for (const auto& [k, v] : store.values())
            out << quoted(k) << '=' << v << '\n';
        return 0;
    }
    if (command == "get") {
        out << store.getInt(key) << '\n';
        return 0;
    }
    // The last branch stands for 'reset' without testing the name. A command added to the table
    // but not handled before this point would fall into it and remove every setting.
    if (command == "set")
        store.setInt(key, *value);
    else if (command == "delete")
        store.deleteKey(key);
    else
        store.deleteAll();
    if (!store.save()) {
        err << "formshift settings: could not save to " << store.path().string()
            << (store.readOnly() ? " (it is read-only, see the warning above)\n"
                                 : " (see the error above)\n");
        return 1;
    }
    return 0;
}

} // namespace app
