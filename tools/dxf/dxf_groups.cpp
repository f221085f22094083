/*
 * Cuts the text of an ASCII DXF into checked code/value pairs and stops at the first flaw with a
 * one-line message. ScanDxf splits the text into lines, pairs them up while testing each value
 * against the kind its code demands, then hands the pairs to CheckStructure. That one walks the
 * sections, copies three header variables into the scan and passes each finished entity to
 * CheckEntity. The order matters: the structure pass relies on numbers that have already been
 * parsed once. The values are views into the caller's text, which must outlive the scan.
 */
#include "dxf_groups.h"

#include <charconv>
#include <cmath>
#include <set>

namespace vekdxf {
namespace {

enum class ValueKind { Text, Real, Integer };

bool IsKnownCode(int code) { return (code >= 0 && code <= 481) || code == 999 || (code >= 1000 && code <= 1071); }

// Codes in no listed range count as text, which ScanDxf accepts unchecked: 40 is Real, 70 is
// Integer, 8 and 330 are Text.
ValueKind KindOf(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059)) {
        return ValueKind::Real;
    }
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071)) {
        return ValueKind::Integer;
    }
    return ValueKind::Text;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// from_chars takes a minus sign but no plus, so "+5" has to lose its sign first. A lone "+" stays
// and fails to parse.
std::string_view WithoutPlus(std::string_view s) {
    if (s.size() > 1 && s.front() == '+') {
        s.remove_prefix(1);
    }
    return s;
}

// The end test refuses half-read values such as "12abc"; a number too big for long long is an
// error of from_chars itself. On false, out may already hold the part that was read.
bool ParseInteger(std::string_view s, long long& out) {
    s = WithoutPlus(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// from_chars also reads "inf" and "nan", which the isfinite test turns away.
bool ParseReal(std::string_view s, double& out) {
    s = WithoutPlus(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

// A value may be as long as kMaxDxfLineLength; only its first 40 characters go into the message.
std::string Quoted(std::string_view s) {
    constexpr size_t kShown = 40;
    std::string q = "\"";
    q += s.substr(0, kShown);
    if (s.size() > kShown) {
        q += "...";
    }
    return q + "\"";
}

std::string At(int line) { return "line " + std::to_string(line) + ": "; }

struct EntityNeeds {
    std::string_view type;
    std::vector<int> codes;
    const char* what;
};

// Groups without which the library would put the entity at the origin or give it radius 0.
const EntityNeeds kNeeds[] = {
    {"LINE", {10, 20, 11, 21}, "start and end point (groups 10, 20, 11, 21)"},
    {"CIRCLE", {10, 20, 40}, "centre and radius (groups 10, 20, 40)"},
    {"ARC", {10, 20, 40, 50, 51}, "centre, radius and angles (groups 10, 20, 40, 50, 51)"},
};

// Looks at one entity, from its group 0 at begin up to but not including end. Types without an
// entry in kNeeds pass.
bool CheckEntity(const std::vector<DxfGroup>& groups, size_t begin, size_t end, std::string& error) {
    const DxfGroup& head = groups[begin];
    for (const EntityNeeds& needs : kNeeds) {
        if (head.value != needs.type) {
            continue;
        }
        std::set<int> seen;
        // The start value never hides a missing radius: for CIRCLE and ARC the loop over
        // needs.codes reports an absent group 40 before the radius is tested.
        double radius = 1.0;
        for (size_t i = begin + 1; i < end; ++i) {
            seen.insert(groups[i].code);
            if (groups[i].code == 40) {
                // The result can be ignored, as ScanDxf has already parsed each group 40 as a real
                // number.
                ParseReal(groups[i].value, radius);
            }
        }
        for (int code : needs.codes) {
            if (!seen.count(code)) {
                error = At(head.line) + std::string(needs.type) + " without its " + needs.what;
                return false;
            }
        }
        if (needs.type != "LINE" && !(radius > 0.0)) {
            error = At(head.line) + std::string(needs.type) + " with radius " + std::to_string(radius) +
                    ", which is not positive";
            return false;
        }
    }
    return true;
}

// Succeeds in one place only, at an EOF outside any section. Running out of groups is an error,
// which is how a cut-off file is noticed. Groups after EOF are not looked at here.
bool CheckStructure(DxfScan& scan, std::string& error) {
    const std::vector<DxfGroup>& g = scan.groups;
    std::string_view section;        // empty outside a section
    std::string_view headerVariable; // last $NAME in the header
    size_t entityStart = 0;
    bool inEntity = false;
    // An entity has no end mark of its own: it ends at the next group 0 or where the groups run
    // out, so this is called at both places.
    auto closeEntity = [&](size_t end) {
        bool ok = !inEntity || CheckEntity(g, entityStart, end, error);
        inEntity = false;
        return ok;
    };
    for (size_t i = 0; i < g.size(); ++i) {
        const DxfGroup& group = g[i];
        if (group.code == 999) {
            continue;
        }
        if (section.empty()) {
            if (group.code != 0) {
                error = At(group.line) + "group " + std::to_string(group.code) + " outside any section";
                return false;
            }
            if (group.value == "EOF") {
                return true;
            }
            if (group.value != "SECTION") {
                error = At(group.line) + Quoted(group.value) + " outside any section (SECTION expected)";
                return false;
            }
            // An empty name is refused because an empty section variable means "outside any
            // section" in this loop.
            if (i + 1 >= g.size() || g[i + 1].code != 2 || g[i + 1].value.empty()) {
                error = At(group.line) + "SECTION without its name (group 2)";
                return false;
            }
            // The extra step skips the name group, which would otherwise be taken for content of
            // the section.
            section = g[++i].value;
            continue;
        }
        if (group.code == 0) {
            if (!closeEntity(i)) {
                return false;
            }
            if (group.value == "ENDSEC") {
                section = {};
                continue;
            }
            if (group.value == "SECTION" || group.value == "EOF") {
                error = At(group.line) + Quoted(group.value) + " inside section " + std::string(section) +
                        " (ENDSEC missing)";
                return false;
            }
            // In the other sections a group 0 starts no drawing entity, so inEntity stays false
            // and closeEntity has nothing to check.
            if (section == "ENTITIES" || section == "BLOCKS") {
                inEntity = true;
                entityStart = i;
            }
            continue;
        }
        if (section == "HEADER") {
            if (group.code == 9) {
                headerVariable = group.value;
            } else if (headerVariable == "$ACADVER" && group.code == 1) {
                scan.acadVersion = group.value;
            } else if (headerVariable == "$DWGCODEPAGE" && group.code == 3) {
                scan.codePage = group.value;
            } else if (headerVariable == "$INSUNITS" && group.code == 70) {
                long long units = 0;
                ParseInteger(group.value, units);
                scan.insUnits = static_cast<int>(units);
            }
        }
    }
    // Comes before the general messages, so a LINE cut off halfway is reported with its line
    // number and the groups it needs.
    if (!closeEntity(g.size())) {
        return false;
    }
    if (!section.empty()) {
        error = "the file ends inside section " + std::string(section) + " (cut off? ENDSEC and EOF missing)";
    } else {
        error = "the file ends without EOF (cut off?)";
    }
    return false;
}

} // namespace

bool ScanDxf(std::string_view text, DxfScan& scan, std::string& error) {
    // A scan used before must not keep its old groups, since the new ones are appended.
    scan = DxfScan{};
    if (text.substr(0, 18) == "AutoCAD Binary DXF") {
        error = "binary DXF is not supported; save the drawing as ASCII DXF";
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "the file is empty";
        return false;
    }
    // UTF-8 byte order mark, as some writers put one before the first group.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        // The carriage return goes before the length test, so files with CRLF and LF line ends
        // have the same limit.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() > kMaxDxfLineLength) {
            error = At(static_cast<int>(lines.size()) + 1) + "longer than " + std::to_string(kMaxDxfLineLength) +
                    " characters";
            return false;
        }
        lines.push_back(line);
        pos = end + 1;
    }
    // Blank lines after the last group are no group.
    while (!lines.empty() && Trim(lines.back()).empty()) {
        lines.pop_back();
    }
    for (size_t i = 0; i < lines.size(); i += 2) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view codeText = Trim(lines[i]);
        long long code = 0;
        if (!ParseInteger(codeText, code)) {
            error = At(lineNo) + "group code " + Quoted(codeText) + " is not a number";
            return false;
        }
        // The second test catches numbers beyond int: 4294967296 cast to int becomes 0, a known
        // code, but no longer equals the number read.
        if (!IsKnownCode(static_cast<int>(code)) || code != static_cast<int>(code)) {
            error = At(lineNo) + "group code " + std::string(codeText) + " does not exist";
            return false;
        }
        if (i + 1 >= lines.size()) {
            error = At(lineNo) + "group code " + std::string(codeText) + " without a value (cut off?)";
            return false;
        }
        // Texts keep their inner blanks; the library strips only the ends.
        const std::string_view value = Trim(lines[i + 1]);
        const ValueKind kind = KindOf(static_cast<int>(code));
        long long integer = 0;
        double real = 0.0;
        if (kind == ValueKind::Integer && !ParseInteger(value, integer)) {
            error =
                At(lineNo + 1) + "value " + Quoted(value) + " of group " + std::string(codeText) + " is not an integer";
            return false;
        }
        if (kind == ValueKind::Real && !ParseReal(value, real)) {
            error =
                At(lineNo + 1) + "value " + Quoted(value) + " of group " + std::string(codeText) + " is not a number";
            return false;
        }
        scan.groups.push_back({static_cast<int>(code), value, lineNo});
    }
    return CheckStructure(scan, error);
}

} // namespace vekdxf
