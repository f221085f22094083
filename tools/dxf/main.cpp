// vekdxf: drawing files to DXF and DXF plates to drawing files.
//   vekdxf to-dxf DRAWING.json OUT.dxf
//   vekdxf from-dxf IN.dxf OUT.json [--code LAYER=CODE ...] [--default-code CODE] [--concentric]
// Every failure is one line on stderr and exit code 2.
#include "dxf_export.h"
#include "dxf_import.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 2;

const char* const kUsage = "usage: vekdxf to-dxf DRAWING.json OUT.dxf\n"
                           "       vekdxf from-dxf IN.dxf OUT.json [--code LAYER=CODE ...] [--default-code CODE] "
                           "[--concentric]\n";

// Carries a finished message up to main. It does not derive from std::exception, so main needs a
// handler of its own for it.
struct Failure {
    std::string text;
};

[[noreturn]] void Fail(const std::string& text) { throw Failure{text}; }

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    // Some platforms open a folder as a stream and fail only on reading, so folders are refused
    // first. The error_code overload does not throw on a missing path; it returns false, and the
    // open below reports the failure.
    if (std::filesystem::is_directory(path, ec)) {
        Fail(path + ": is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(path + ": cannot open: " + std::strerror(errno));
    }
    std::ostringstream text;
    // Copies the stream buffer in one go. Binary mode keeps line ends and bytes as they are in the
    // file, and an empty file gives an empty string.
    text << in.rdbuf();
    if (in.bad()) {
        Fail(path + ": cannot read: " + std::strerror(errno));
    }
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Fail(path + ": cannot write: " + std::strerror(errno));
    }
    out << text;
    // Buffered text may reach the disk only on close, so a full disk can show up here first. The
    // destructor would close the file too, but would drop the error.
    out.close();
    if (!out) {
        Fail(path + ": cannot write: " + std::strerror(errno));
    }
}

// The DXF library cannot report a failed write, so the file's end is checked instead.
void CheckDxfComplete(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Eight bytes are enough for the end mark with either line ending, as "EOF\r\n" takes five. A
    // shorter file is taken whole: a size of 5 gives a tail of 5 bytes.
    std::string tail(static_cast<size_t>(std::min<std::streamoff>(size, 8)), '\0');
    // An empty file skips the read; its tail stays empty, holds no "EOF" and fails the check
    // below.
    if (size > 0) {
        in.seekg(size - static_cast<std::streamoff>(tail.size()));
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    if (!in || tail.find("EOF") == std::string::npos) {
        Fail(path + ": the file was not written to its end (disk full?)");
    }
}

uint32_t ParseCode(const std::string& text, const std::string& option) {
    // Only digits may pass, because std::stoull would also accept leading blanks, a sign or
    // trailing text. Ten digits reach at most 9999999999, which fits unsigned long long, so the
    // conversion cannot throw. The limit counts leading zeros too: eleven digits are refused even
    // for a small value.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        Fail(option + ": machining code \"" + text + "\" is not a number from 0 to 4294967295");
    }
    const unsigned long long value = std::stoull(text);
    // Ten digits can still exceed 32 bits: 4294967295 passes and 4294967296 is refused here
    // instead of wrapping to 0 in the cast.
    if (value > std::numeric_limits<uint32_t>::max()) {
        Fail(option + ": machining code \"" + text + "\" is not a number from 0 to 4294967295");
    }
    return static_cast<uint32_t>(value);
}

int ToDxf(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        Fail("to-dxf takes DRAWING.json and OUT.dxf");
    }
    const std::string& in = args[0];
    const std::string& out = args[1];
    std::string error;
    const auto drawing = vekdxf::ParseDrawing(ReadWholeFile(in), error);
    if (!drawing) {
        Fail(in + ": " + error);
    }
    vekdxf::ExportCounts counts;
    if (!vekdxf::ExportDxf(*drawing, out, counts, error)) {
        Fail(out + ": " + error);
    }
    // The check reads the file back, so it has to follow the export, and it comes before the
    // success line so that a cut-off file is never announced as done.
    CheckDxfComplete(out);
    std::cout << out << ": " << counts.lines << " lines, " << counts.circles << " circles\n";
    // Skipped figures are only a note on stderr; the exit code stays 0.
    if (counts.skipped > 0) {
        std::cerr << "vekdxf: note: " << counts.skipped
                  << " figures left out (neither a line nor a circle of positive radius)\n";
    }
    return 0;
}

int FromDxf(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    vekdxf::ImportOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--code" || arg == "--default-code") {
            if (i + 1 >= args.size()) {
                Fail(arg + " needs a value");
            }
            // Advancing i consumes the value, so the loop does not look at it again as an option
            // or a file name, even if it starts with "-".
            const std::string& value = args[++i];
            if (arg == "--default-code") {
                options.defaultCode = ParseCode(value, arg);
                continue;
            }
            // The last "=" separates the two parts, so a layer name may itself contain one:
            // "A=B=7" gives layer "A=B" and code 7. An empty layer name is refused here, an empty
            // code by ParseCode.
            const size_t eq = value.rfind('=');
            if (eq == std::string::npos || eq == 0) {
                Fail("--code \"" + value + "\": expected LAYER=CODE");
            }
            options.codes.emplace_back(value.substr(0, eq), ParseCode(value.substr(eq + 1), "--code " + value));
        } else if (arg == "--concentric") {
            options.concentric = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and counts as a file name.
            Fail("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    // Options may stand before, between or after the files; only the order of the two names
    // matters, input first.
    if (files.size() != 2) {
        Fail("from-dxf takes IN.dxf and OUT.json");
    }
    const std::string& in = files[0];
    const std::string& out = files[1];
    std::string error;
    const auto result = vekdxf::ImportDxf(ReadWholeFile(in), options, error);
    if (!result) {
        Fail(in + ": " + error);
    }
    // The output is opened, and thereby emptied, only after the import has succeeded, so a faulty
    // DXF file leaves an existing output file as it was.
    WriteWholeFile(out, vekdxf::DrawingToJson(result->drawing));
    size_t figures = 0;
    for (const auto& segment : result->drawing.segments) {
        figures += segment.figures.size();
    }
    std::cout << out << ": " << result->drawing.holes.size() << " holes, " << result->drawing.segments.size()
              << " segments, " << figures << " figures\n";
    for (const auto& layer : result->layers) {
        // A layer whose name is already its number needs no line: "5" as 5 stays silent, while
        // "05" as 5 is listed.
        if (layer.name != std::to_string(layer.number)) {
            std::cout << "layer \"" << layer.name << "\" -> " << layer.number << "\n";
        }
    }
    if (result->scale != 1.0) {
        std::cerr << "vekdxf: note: the drawing is in " << result->units << ", scaled to millimetres\n";
    }
    if (!result->ignored.empty()) {
        std::string list;
        for (const auto& [type, count] : result->ignored) {
            // Joins the counts by type into one line, such as "3 TEXT, 1 SPLINE"; the separator is
            // left out before the first entry.
            list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + type;
        }
        std::cerr << "vekdxf: note: not taken: " << list << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    try {
        // Help counts as success only when it is the sole argument: it goes to stdout with exit
        // code 0. With anything after it, "--help" ends as an unknown command.
        if (all.size() == 1 && (all[0] == "-h" || all[0] == "--help")) {
            std::cout << kUsage;
            return 0;
        }
        if (all.empty()) {
            // Fail is called inside the try block, so usage errors take the same way to stderr and
            // exit code 2 as file errors.
            Fail("no command; give to-dxf or from-dxf (--help shows how)");
        }
        const std::vector<std::string> args(all.begin() + 1, all.end());
        if (all[0] == "to-dxf") {
            return ToDxf(args);
        }
        if (all[0] == "from-dxf") {
            return FromDxf(args);
        }
        Fail("unknown command \"" + all[0] + "\"; give to-dxf or from-dxf (--help shows how)");
    } catch (const Failure& failure) {
        std::cerr << "vekdxf: " << failure.text << "\n";
    } catch (const std::exception& e) {
        // Catches what the standard library throws, such as std::bad_alloc, so that it too ends as
        // a message and not in std::terminate.
        std::cerr << "vekdxf: " << e.what() << "\n";
    }
    return kFailed;
}
