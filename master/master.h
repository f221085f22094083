// The two dimension tables and their master files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct DimensionRow {
    int32_t mNo;
    double mHoleDia;
    double mHeadDia;
    double mAcrossFlats;
};

constexpr int MaxDimensionRows = 51;

struct DimensionTable {
    DimensionRow rows[MaxDimensionRows];
    int32_t count;
};

extern DimensionTable BoltTable;
extern DimensionTable ScrewPlugTable;

// Folder above the host program's folder, no trailing backslash; set by Startup.
extern std::string BaseFolder;

enum class MasterKind { Bolt, ScrewPlug };

std::string MasterFilePath(MasterKind kind);
bool LoadBoltTable();
bool LoadScrewPlugTable();
// The loader behind both; false when the file cannot be opened (table untouched).
bool LoadDimensionTable(const std::string& path, MasterKind kind, DimensionTable& table);
// One column as a decimal number, independent of the process locale; 0 when it is none.
double ReadColumnNumber(std::string_view column);

// Full path of the host executable cut before its last backslash.
std::string GetHostProgramFolder();
// Text cut before its last backslash; empty when there is none.
std::string CutBeforeLastBackslash(std::string_view path);
