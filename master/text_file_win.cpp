#include "master/text_file.h"

// The C runtime takes the backslash path and does the CR LF translation itself.
UniqueFile OpenTextFile(const std::string& path) { return UniqueFile(std::fopen(path.c_str(), "rt")); }

int ReadTextChar(std::FILE* file) { return std::getc(file); }
