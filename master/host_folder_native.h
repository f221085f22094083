// Natively there is no host executable: tests give the path it would have.
#pragma once

#include <string>

// A Windows-style path such as "C:\Cad\Bin\cad.exe"; empty until set.
void SetHostExecutablePath(std::string path);
