// Whole files named by UTF-8 paths, as the command line and the scripts give
// them: one place for the harness's files and the automation's dumps.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

// Under Wine a Unix path (a leading '/') is the same path on drive Z:.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// Straight into the string: a drawing file may be large, and is held once.
bool ReadWholeFile(const std::string& utf8Path, std::string& data);
bool WriteWholeFile(const std::string& utf8Path, const std::string& data);

} // namespace sim
