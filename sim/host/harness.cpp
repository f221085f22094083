/*
 * Runs one session from the command line to an exit code. ParseArgs fills Options, the scripts are
 * parsed, the drawing is read into a Host, and the loader's Startup is called before a script or
 * the interactive window drives the module. The outputs are written before most failures of the
 * run are reported, so a run in which the module threw can still leave its drawing, picture and
 * trace. RunScope publishes the Host and the trace path in globals while the run lasts, and
 * WriteTraceAfterCrash works from those alone.
 */
#include "sim/host/harness.h"
#include "sim/host/files.h"
#include "sim/host/interactive.h"
#include "sim/host/script.h"
#include "sim/host/ui_automation.h"
#include "sim/host/ui_script.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace sim {

namespace {

constexpr const char* kUsage = "usage: vekhost DRAWING.json [--run SCRIPT|@FILE] [--ui SCRIPT|@FILE] [--out OUT.json] "
                               "[--svg OUT.svg] [--trace TRACE.txt] [--register-result N] [--module PATH] "
                               "[--interactive [--input SCRIPT|@FILE]]";

// An empty optional means the option was not given. ParseArgs uses that to catch a repeated
// option, and RunHarnessUnguarded to decide which outputs to write.
struct Options {
    std::optional<std::string> drawing;
    std::optional<std::string> run;
    std::optional<std::string> ui;
    std::optional<std::string> out;
    std::optional<std::string> svg;
    std::optional<std::string> trace;
    std::optional<std::string> module;
    std::optional<std::string> registerResultText;
    int registerResult = 1; // as registerResultText gives it
    bool interactive = false;
    std::optional<std::string> input;
    bool help = false;
};

// The options that take a text value, each into its own slot.
struct ValueOption {
    std::string_view name;
    std::optional<std::string> Options::*slot;
};
// A new option with a plain text value needs a field in Options and a row here; the loop in
// ParseArgs then handles it unchanged.
constexpr ValueOption kValueOptions[] = {
    {"--run", &Options::run},     {"--ui", &Options::ui},
    {"--out", &Options::out},     {"--svg", &Options::svg},
    {"--trace", &Options::trace}, {"--module", &Options::module},
    {"--input", &Options::input}, {"--register-result", &Options::registerResultText},
};

// What a crash handler may still write.
Host* gCrashHost = nullptr;
const std::string* gCrashTracePath = nullptr;

// An output file made by write, which hands its text to the sink piece by
// piece; error names the file and why it could not be written.
bool WriteOutput(const std::string& path, const char* what, const std::function<bool(const TextSink&)>& write,
                 std::string& error) {
    FileWriter file(path);
    // The || skips Commit after a failed write, so half-made text never replaces an existing plain
    // file.
    if (!write([&](std::string_view piece) { return file.Write(piece); }) || !file.Commit()) {
        error = path + ": cannot write " + what + ": " + file.Error();
        return false;
    }
    return true;
}

// Ends each line with a newline, the last one too, and stops at the first piece the sink refuses.
bool WriteLines(const std::vector<std::string>& lines, const TextSink& sink) {
    for (const std::string& line : lines) {
        if (!sink(line) || !sink("\n")) {
            return false;
        }
    }
    return true;
}

// Hands back the code it was given, so a caller can report and leave in one statement.
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "vekhost: %s\n", message.c_str());
    std::fflush(stderr);
    return code;
}

// Checks each argument in turn, then the combinations. --help returns true at once, with the rest
// unread and perhaps no drawing set, so the caller must test help before it uses options.drawing.
bool ParseArgs(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "--interactive") {
            options.interactive = true;
            continue;
        }
        const auto option = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                         [&](const ValueOption& valueOption) { return arg == valueOption.name; });
        // A lone "-" passes the size test and is taken as the drawing path.
        if (option == std::end(kValueOptions) && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        }
        if (option == std::end(kValueOptions)) {
            if (options.drawing) {
                error = "one drawing file only (\"" + *options.drawing + "\" and \"" + arg + "\")";
                return false;
            }
            options.drawing = arg;
            continue;
        }
        // slot is a pointer to member: the table row says which field, and options says of which
        // object.
        std::optional<std::string>& slot = options.*option->slot;
        if (i + 1 == args.size()) {
            error = arg + " needs a value";
            return false;
        }
        if (slot) {
            error = arg + " is given twice";
            return false;
        }
        // Stepping over the value here keeps one that starts with '-' from being read as an
        // option: in "--register-result -1", "-1" is the value.
        slot = args[++i];
        if (arg == "--register-result" && !ScriptInteger(*slot, options.registerResult)) {
            error = "--register-result: \"" + *slot + "\" is not an integer";
            return false;
        }
    }
    if (!options.drawing) {
        error = "no drawing file given";
        return false;
    }
    if (options.interactive && options.run) {
        error = "--interactive and --run exclude each other: the user drives the window";
        return false;
    }
    if (options.input && !options.interactive) {
        error = "--input drives the window of --interactive and needs it";
        return false;
    }
    return true;
}

// Clears the crash context and the current host however the run ends.
struct RunScope {
    // Both are kept as bare pointers, so the host and the path must outlive the scope. A null
    // tracePath means no --trace, and WriteTraceAfterCrash then does nothing.
    RunScope(Host& host, const std::string* tracePath) {
        SetCurrentHost(&host);
        gCrashHost = &host;
        gCrashTracePath = tracePath;
    }
    ~RunScope() {
        gCrashHost = nullptr;
        gCrashTracePath = nullptr;
        SetCurrentHost(nullptr);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

} // namespace

static int RunHarnessUnguarded(const std::vector<std::string>& args, const ModuleLoader& loader) {
    Options options;
    std::string error;
    if (!ParseArgs(args, options, error)) {
        return Fail(kExitBadInput, error + " (" + kUsage + ")");
    }
    if (options.help) {
        std::printf("%s\n", kUsage);
        return kExitOk;
    }

    // Every script is read and parsed before the drawing is: a bad one
    // refuses the run before anything is done.
    std::string script;
    if (options.run) {
        if (!LoadScriptOption(*options.run, script, error)) {
            return Fail(kExitBadInput, error);
        }
        // These commands are thrown away: parsing here only proves the script good.
        // Host::RunScript later splits and parses the same text again, command by command.
        std::vector<ScriptCommand> commands;
        if (!ParseScript(script, commands, error)) {
            return Fail(kExitBadInput, "--run: " + error);
        }
    }
    std::string uiScript;
    if (options.ui) {
        std::vector<UiCommand> commands;
        if (!LoadScriptOption(*options.ui, uiScript, error) || !ParseUiScript(uiScript, commands, error)) {
            return Fail(kExitBadInput, "--ui: " + error);
        }
    }
    const std::string& drawingPath = *options.drawing;
    InteractiveOptions interactive{drawingPath, std::nullopt};
    // emplace makes the empty string that LoadScriptOption fills, so interactive.input holds a
    // value only when --input was given.
    if (options.input && !LoadScriptOption(*options.input, interactive.input.emplace(), error)) {
        return Fail(kExitBadInput, "--input: " + error);
    }
    if (options.interactive && !PrepareInteractive(interactive, error)) {
        return Fail(kExitBadInput, error);
    }

    std::string text;
    if (!ReadWholeFile(drawingPath, text)) {
        return Fail(kExitBadInput, drawingPath + ": cannot read the drawing file");
    }
    std::optional<Drawing> drawing = ParseDrawing(text, error);
    if (!drawing) {
        return Fail(kExitBadInput, drawingPath + ":" + error);
    }
    // Assigning a new string gives the memory of the file's text back before the run; clear()
    // would usually keep it allocated.
    text = std::string();

    Host host;
    host.drawing = std::move(*drawing);
    drawing.reset();
    // Only the picture shows the drawing as loaded.
    if (options.svg) {
        host.loaded = host.drawing;
    }
    host.registerResult = options.registerResult;
    host.echo = true;
    host.traceEnabled = options.trace.has_value();
    // Declared after host, so it is destroyed first and the globals never point at a dead Host.
    // From here on an early return clears them too.
    RunScope scope(host, options.trace ? &*options.trace : nullptr);

    StartupFunc startup = loader(options.module.value_or(""), error);
    if (startup == nullptr) {
        return Fail(kExitBadInput, error);
    }

    bool scriptOk = true;
    bool uiOk = true;
    std::string uiError;
    int interactiveCode = kExitOk;
    std::string interactiveError;
    // The result is not looked at here: a Startup that returns -1 does not end the run. Only a
    // filled moduleFailure skips the part below.
    host.LoadModule(startup);
    if (host.moduleFailure.empty()) {
        // Automation starts after Startup has returned and before the window or the script drives
        // the module. A failure here leaves before any output is written.
        if (options.ui && !StartUiAutomation(uiScript, uiError)) {
            return Fail(kExitBadInput, "--ui: " + uiError);
        }
        if (options.interactive) {
            interactiveCode = RunInteractive(host, interactive, interactiveError);
        } else if (options.run) {
            scriptOk = host.RunScript(script, error);
        }
        if (options.ui) {
            uiOk = FinishUiAutomation(uiError);
        }
    }
    // Must come before the loop and before the trace is written: it adds a line to host.errors and
    // to the trace for each record never freed and each list never closed.
    const bool recordsOk = host.CheckHoleRecords();
    for (const std::string& line : host.errors) {
        host.Print(line);
    }

    // These run only when WriteOutput calls them, and feed their text to the file in pieces
    // instead of building it whole first.
    const auto result = [&](const TextSink& sink) { return WriteDrawingJson(host.drawing, sink); };
    const auto picture = [&](const TextSink& sink) { return WriteDrawingSvg(host.drawing, &host.loaded, sink); };
    const auto trace = [&](const TextSink& sink) { return WriteLines(host.trace, sink); };
    // The first output that fails skips the ones after it and decides the exit code, even if the
    // module failed as well.
    if ((options.out && !WriteOutput(*options.out, "the drawing", result, error)) ||
        (options.svg && !WriteOutput(*options.svg, "the picture", picture, error)) ||
        (options.trace && !WriteOutput(*options.trace, "the trace", trace, error))) {
        return Fail(kExitBadInput, error);
    }

    // The order of these tests picks the one failure that is reported. When a callback throws
    // during a script, scriptOk is false too, but the run must end with kExitCrash and not
    // kExitBadInput, so the module comes first.
    if (!host.moduleFailure.empty()) {
        return Fail(kExitCrash, "the module failed: " + host.moduleFailure);
    }
    if (!scriptOk) {
        return Fail(kExitBadInput, "--run: " + error);
    }
    if (interactiveCode != kExitOk) {
        return Fail(interactiveCode, "--interactive: " + interactiveError);
    }
    if (!uiOk) {
        return Fail(kExitMisuse, "dialog automation: " + uiError);
    }
    // Tested before recordsOk, which is also false when there are only violations; the count of
    // host.errors below would then be 0.
    if (!host.violations.empty()) {
        return Fail(kExitMisuse, std::to_string(host.violations.size()) +
                                     " call(s) outside the host contract, first: " + host.violations.front());
    }
    if (!recordsOk) {
        return Fail(kExitMisuse, std::to_string(host.errors.size()) + " misuse(s) of host records or lists");
    }
    return kExitOk;
}

// The last stop for exceptions: whatever is thrown becomes a message and kExitBadInput. Exceptions
// from the module's callbacks do not get this far, since Host::CallModule catches them.
int RunHarness(const std::vector<std::string>& args, const ModuleLoader& loader) {
    try {
        return RunHarnessUnguarded(args, loader);
    } catch (const std::exception& e) {
        return Fail(kExitBadInput, std::string("internal error: ") + e.what());
    } catch (...) {
        return Fail(kExitBadInput, "internal error");
    }
}

// Writing the trace allocates and may itself throw; the catch-all keeps that from ending the
// process through noexcept. The result of WriteOutput is dropped, as nobody is left to act on it.
void WriteTraceAfterCrash(const char* report) noexcept {
    try {
        if (gCrashHost != nullptr && gCrashTracePath != nullptr) {
            const auto trace = [&](const TextSink& sink) {
                return WriteLines(gCrashHost->trace, sink) && sink("# ") && sink(report) && sink("\n");
            };
            std::string error;
            WriteOutput(*gCrashTracePath, "the trace", trace, error);
        }
    } catch (...) {
    }
}

} // namespace sim
