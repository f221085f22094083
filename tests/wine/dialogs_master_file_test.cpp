// The two master-file buttons start the system's text editor on the right
// file below the folder above the program's folder, quoted, so that folders
// with spaces work; the dialog closes as Cancel does.
#include "dialogs/master_file_editor.h"
#include "dialogs/run_main_dialog.h"
#include "dialogs/vortane_dlg.h"
#include "dialogs_test_support.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace dialog_tests;

namespace {

// Converts in two passes: the first call has no output buffer and only returns the length, the
// second fills the string. Because the length is passed explicitly, n counts no terminator. Empty
// text has to return early, since MultiByteToWideChar treats a zero length as an error.
std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// Splits a line by the system's own rules, so the tests see what a started program would see. The
// first word is parsed as the program name under different quoting rules, which is why callers put
// notepad.exe in front. For example, notepad.exe C:\Program Files\Vek CAD\x.txt gives four parts:
// notepad.exe, C:\Program, Files\Vek and CAD\x.txt. The array is one block, so a single LocalFree
// after copying releases it all.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> result(args, args + count);
    ::LocalFree(args);
    return result;
}

TEST(MasterFileEditor, TheQuotedPathSplitsBackIntoExactlyThatPath) {
    const std::string paths[] = {
        "Z:\\work\\cad\\vek_ap\\Vortane1.txt",
        "C:\\Program Files\\Vek CAD\\vek_ap\\Vortane2.txt",
        "D:\\  two  blanks \\vek_ap\\Vortane1.txt",
        Cp949(u8"C:\\도면 작업\\vek_ap\\Vortane1.txt"),
        "\\vek_ap\\Vortane1.txt", // an empty base folder
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::vector<std::wstring> args = SplitCommandLine(L"notepad.exe " + Widen(QuotedArgument(path), CP_ACP));
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[1], Widen(path, CP_ACP));
    }
    // Unquoted, a folder with blanks would fall apart into several arguments.
    EXPECT_EQ(SplitCommandLine(L"notepad.exe C:\\Program Files\\Vek CAD\\x.txt").size(), 4u);
}

TEST(MasterFileEditor, TheFileLiesInVekApBelowTheFolderAboveTheProgramsFolder) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string base = self;
    // Each cut drops the last component: C:\a\bin\t.exe becomes C:\a\bin, then C:\a.
    base = base.substr(0, base.rfind('\\')); // the program's folder
    base = base.substr(0, base.rfind('\\')); // the folder above it
    EXPECT_EQ(MasterFileForEditor(MasterKind::Bolt), base + "\\vek_ap\\Vortane1.txt");
    EXPECT_EQ(MasterFileForEditor(MasterKind::ScrewPlug), base + "\\vek_ap\\Vortane2.txt");
}

// Run as a child from a copy of this program, so that the program lies in a
// folder with blanks: opens the main dialog and clicks the button it is told.
constexpr const char* kButtonVariable = "VORTANE_MASTER_BUTTON";

TEST(MasterFileButtonChild, ClicksTheButton) {
    char button[16] = {};
    // The variable is set only while RunChild starts the copy, so an ordinary run of the whole
    // suite skips this test instead of opening a dialog and an editor.
    if (::GetEnvironmentVariableA(kButtonVariable, button, sizeof button) == 0) {
        GTEST_SKIP() << "run by MasterFileButtons";
    }
    ScratchKey key{"VortaneMasterFileTest"};
    VortaneDlg dialog;
    dialog.mSubKey = key.subkey();
    // The field and the check box are changed before the click, so that there are edits to lose;
    // otherwise the checks for the old values below would prove nothing.
    const UiRun run = RunModal(dialog, std::string("text 12016 999; check 12010 0; click ") + button);
    EXPECT_UI_RAN(run);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(dialog.mDeleteMode, -1);
    EXPECT_EQ(dialog.mLayerFrom1, "401") << "the edits of the run are dropped";
    EXPECT_EQ(key.Value("mLayerFrom1"), "401");
    EXPECT_EQ(key.Value("mIsCheck2"), "1");
}

// Polls every 20 ms until done() holds or the time is up. The condition is tested before the
// deadline, so it runs at least once, and it may run many times: callers rely on that to repeat
// their window searches and close messages.
template <typename F> bool WaitFor(F&& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Sends WM_GETTEXT itself because GetWindowText does not fetch the text of a control in another
// process. The timeout keeps a hung editor from blocking the test; copied then stays 0 and the
// result is empty. Longer text is cut to fit the buffer.
std::wstring WindowText(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    return std::wstring(text, static_cast<size_t>(copied));
}

// Carries the process to look for into the EnumWindows callback and the dialogs found back out.
struct ProcessWindows {
    DWORD pid;
    std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectDialogsOf(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ProcessWindows*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    // #32770 is the window class of standard system dialogs, which covers message boxes such as a
    // question about saving.
    if (pid == search->pid && ::lstrcmpW(name, L"#32770") == 0) {
        search->dialogs.push_back(window);
    }
    // TRUE keeps the enumeration going, so that all the dialogs of the process are collected, not
    // just the first.
    return TRUE;
}

// Closes the editor the way a user would, answering its questions first.
bool CloseNotepad(HWND notepad) {
    ProcessWindows search{0, {}};
    ::GetWindowThreadProcessId(notepad, &search.pid);
    return WaitFor([&] {
        // The callback only appends, so without clearing, dialogs that are already gone would stay
        // listed and the main window would never get its turn.
        search.dialogs.clear();
        ::EnumWindows(CollectDialogsOf, reinterpret_cast<LPARAM>(&search));
        for (HWND dialog : search.dialogs) {
            ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
        // The main window is asked only once no dialog is left, as a modal dialog has to be
        // answered before its owner can close. Messages are posted, not sent, so this loop does
        // not wait for the editor to handle them.
        if (search.dialogs.empty() && ::IsWindow(notepad)) {
            ::PostMessageW(notepad, WM_CLOSE, 0, 0);
        }
        // Success also requires that no other Notepad window exists, because the tests find the
        // editor by class name alone.
        return !::IsWindow(notepad) && ::FindWindowW(L"Notepad", nullptr) == nullptr;
    });
}

class MasterFileButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        // An editor left open would be mistaken for the one a button starts. This closes every
        // Notepad window on the desktop, including those the tests did not open.
        while (HWND old = ::FindWindowW(L"Notepad", nullptr)) {
            ASSERT_TRUE(CloseNotepad(old));
        }
        // TOP\Vek CAD\App Bin\<this program>; the master files in TOP\Vek CAD\vek_ap.
        mTop = Widen(TempDir(), CP_ACP) + L"master file buttons";
        mCad = mTop + L"\\Vek CAD";
        mBin = mCad + L"\\App Bin";
        mVekAp = mCad + L"\\vek_ap";
        // Parents come first, since CreateDirectoryW makes one level at a time. A folder left from
        // an earlier run just makes the call fail, which is harmless.
        for (const std::wstring& dir : {mTop, mCad, mBin, mVekAp}) {
            ::CreateDirectoryW(dir.c_str(), nullptr);
        }
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        mCopy = mBin + L"\\dialog tests.exe";
        ASSERT_TRUE(::CopyFileW(self, mCopy.c_str(), FALSE));
    }

    void TearDown() override {
        ::DeleteFileW((mVekAp + L"\\Vortane1.txt").c_str());
        ::DeleteFileW((mVekAp + L"\\Vortane2.txt").c_str());
        ::DeleteFileW(mCopy.c_str());
        // Innermost first, because RemoveDirectoryW removes only empty folders.
        for (const std::wstring& dir : {mVekAp, mBin, mCad, mTop}) {
            ::RemoveDirectoryW(dir.c_str());
        }
    }

    void WriteMasterFile(const wchar_t* name, const std::string& text) {
        HANDLE file = ::CreateFileW((mVekAp + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        ::CloseHandle(file);
    }

    // The child clicks the button in the copy of this program; its own test must pass.
    void RunChild(const char* button) {
        ::SetEnvironmentVariableA(kButtonVariable, button);
        std::wstring line = L"\"" + mCopy + L"\" --gtest_filter=MasterFileButtonChild.ClicksTheButton";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // The child inherits the environment, so the variable must be set before this call and can
        // be cleared right after it. The command line is passed as writable memory because
        // CreateProcessW may modify it.
        const BOOL started = ::CreateProcessW(mCopy.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                              &startup, &process);
        ::SetEnvironmentVariableA(kButtonVariable, nullptr);
        ASSERT_TRUE(started);
        EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
        // Starts as a failure, so an unanswered query does not pass for success. A child still
        // running after the wait reports 259 (STILL_ACTIVE) and fails the check too.
        DWORD code = 1;
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        EXPECT_EQ(code, 0u) << "the child's dialog test failed";
    }

    std::wstring mTop, mCad, mBin, mVekAp, mCopy;
};

TEST_F(MasterFileButtons, OpenTheirOwnFileInNotepadBelowFoldersWithBlanks) {
    WriteMasterFile(L"Vortane1.txt", "10\t16\t17\r\n");
    WriteMasterFile(L"Vortane2.txt", "9\t5\r\n");
    struct Case {
        const char* button;
        const wchar_t* file;
        const wchar_t* content;
    };
    const Case cases[] = {{"12000", L"Vortane1.txt", L"10\t16\t17"}, {"12007", L"Vortane2.txt", L"9\t5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RunChild(c.button);
        HWND notepad = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (notepad = ::FindWindowW(L"Notepad", nullptr)) != nullptr; }))
            << "no editor came";
        HWND edit = nullptr;
        // The window appears before the file is loaded, so the text is polled as well. Matching at
        // position 0 ignores the line break that ends the file.
        ASSERT_TRUE(WaitFor([&] {
            edit = ::FindWindowExW(notepad, nullptr, L"Edit", nullptr);
            return edit != nullptr && WindowText(edit).find(c.content) == 0;
        })) << "the editor does not show the file";
        EXPECT_NE(WindowText(notepad).find(c.file), std::wstring::npos);
        // Must be gone before the next case, whose search would otherwise find this editor again.
        EXPECT_TRUE(CloseNotepad(notepad));
    }
}

// No master file is written here, so the editor may open with a question about the missing file;
// CloseNotepad dismisses that first.
TEST_F(MasterFileButtons, AMissingFileIsHandedToTheEditorAllTheSame) {
    RunChild("12000");
    HWND notepad = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (notepad = ::FindWindowW(L"Notepad", nullptr)) != nullptr; })) << "no editor came";
    EXPECT_TRUE(CloseNotepad(notepad));
}

TEST_F(MasterFileButtons, EndTheCommandsDialogAsCancelAndNothingIsSaved) {
    ScratchKey key{"Vortane"};
    std::string error;
    // The script has to be started beforehand, because RunMainDialog returns only when the dialog
    // has closed. This test runs the dialog in its own process, not in the copy.
    ASSERT_TRUE(sim::StartUiAutomation("text 12019 1; text 12029 2; check 12009 0; click 12007", error)) << error;
    const MainDialogOutcome outcome = RunMainDialog();
    EXPECT_TRUE(sim::FinishUiAutomation(error)) << error;
    EXPECT_EQ(outcome.modalResult, kDialogCancel);
    EXPECT_EQ(outcome.deleteMode, kNoDeleteButton);
    // The stored values remain 451, 910 and 1, although the script typed 1 and 2 and cleared a
    // check box before the click.
    EXPECT_EQ(key.Value("mLayerFrom2"), "451");
    EXPECT_EQ(key.Value("mLayer2"), "910");
    EXPECT_EQ(key.Value("mIsCheck1"), "1");
    // This program's master folder has no files: the editor came all the same.
    HWND notepad = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (notepad = ::FindWindowW(L"Notepad", nullptr)) != nullptr; })) << "no editor came";
    EXPECT_TRUE(CloseNotepad(notepad));
}

} // namespace
