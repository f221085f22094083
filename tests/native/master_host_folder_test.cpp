/*
 * Pins the string rules that derive the host's folders from the path of its executable. The path
 * is stored first, the program folder is then cut from it, and a second cut gives the base folder.
 */
#include "master/host_folder_native.h"
#include "master/master.h"

#include <gtest/gtest.h>

namespace {

struct CutCase {
    const char* path;
    const char* cut;
};

// Only a backslash separates: "C:/Cad/cad.exe" has none and gives an empty text, while a trailing
// one is simply cut off.
TEST(CutBeforeLastBackslash, KeepsTheTextBeforeTheLastBackslash) {
    const CutCase cases[] = {
        {"D:\\Apps\\Cad\\Bin\\cad.exe", "D:\\Apps\\Cad\\Bin"},
        {"D:\\Apps\\Cad\\Bin", "D:\\Apps\\Cad"},
        {"C:\\cad.exe", "C:"},
        {"C:", ""},
        {"", ""},
        {"cad.exe", ""},
        {"\\cad.exe", ""},
        {"C:\\Cad\\", "C:\\Cad"},
        {"C:/Cad/cad.exe", ""},
        {"\\\\server\\share\\cad.exe", "\\\\server\\share"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CutBeforeLastBackslash(c.path), c.cut);
    }
}

struct FolderCase {
    const char* exe;
    const char* programFolder;
    const char* baseFolder;
};

TEST(HostProgramFolder, IsTheExecutablesFolderAndTheBaseFolderIsTheOneAbove) {
    const FolderCase cases[] = {
        {"D:\\Apps\\Cad\\Bin\\cad.exe", "D:\\Apps\\Cad\\Bin", "D:\\Apps\\Cad"},
        {"C:\\Cad\\cad.exe", "C:\\Cad", "C:"},
        {"C:\\cad.exe", "C:", ""},
        {"cad.exe", "", ""},
        {"", "", ""},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.exe);
        SetHostExecutablePath(c.exe);
        EXPECT_EQ(GetHostProgramFolder(), c.programFolder);
        EXPECT_EQ(CutBeforeLastBackslash(GetHostProgramFolder()), c.baseFolder);
    }
    // The path stays stored after the test, so it is emptied for whatever runs next.
    SetHostExecutablePath("");
}

} // namespace
