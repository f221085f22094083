// Opening a master file in the system's text editor from the main dialog.
#pragma once

#include "master/master.h"

#include <string>

// The master file below the folder above the host program's folder, worked
// out afresh from the process image.
std::string MasterFileForEditor(MasterKind kind);
// The path as one command-line argument: quoted, so folders with spaces stay one path.
std::string QuotedArgument(const std::string& path);
// Starts notepad.exe on the file; the outcome is not examined.
void OpenInTextEditor(const std::string& path) noexcept;
