/*
 * Builds a master file's path from the host's folder and hands it, quoted, to Notepad.
 */
#include "dialogs/master_file_editor.h"

#include <windows.h>

#include <shellapi.h>

std::string MasterFileForEditor(MasterKind kind) {
    const std::string base = CutBeforeLastBackslash(GetHostProgramFolder());
    return base + (kind == MasterKind::Bolt ? "\\vek_ap\\Vortane1.txt" : "\\vek_ap\\Vortane2.txt");
}

std::string QuotedArgument(const std::string& path) { return "\"" + path + "\""; }

void OpenInTextEditor(const std::string& path) noexcept {
    // Building the argument can throw on allocation, which would end the program if it left this
    // noexcept function.
    try {
        const std::string argument = QuotedArgument(path);
        ::ShellExecuteA(nullptr, "open", "notepad.exe", argument.c_str(), nullptr, SW_SHOWNORMAL);
    } catch (...) {
    }
}
