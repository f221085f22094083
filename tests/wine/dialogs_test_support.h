// What the Wine tests of the class layer and the dialogs share: running a
// modal dialog while the harness's automation drives it from a second
// thread, a throwaway registry key, reading back dumps and screenshots.
#pragma once

#include "sim/host/ui_automation.h"
#include "sim/win/screen_shot.h"
#include "ui/dialog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace dialog_tests {

// Texts in dumps are UTF-8; the module's narrow texts are CP949.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

inline std::string Cp949(const char8_t* utf8) {
    const std::string text = Utf8(utf8);
    if (text.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    const int m = ::WideCharToMultiByte(949, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m), '\0');
    ::WideCharToMultiByte(949, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

inline std::string Cp949ToUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int n = ::MultiByteToWideChar(949, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(949, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

// A folder of this test run under the temporary folder, with a trailing backslash.
inline const std::string& TempDir() {
    static const std::string dir = [] {
        char base[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, base);
        std::string path = std::string(base) + "vortane-dialog-tests-" + std::to_string(::GetCurrentProcessId());
        ::CreateDirectoryA(path.c_str(), nullptr);
        return path + "\\";
    }();
    return dir;
}

// Where the screenshots of the dialogs go: out/ of the source tree.
inline std::string OutDir() {
    std::string source = VORTANE_SOURCE_DIR;
    if (const char* env = std::getenv("VORTANE_SOURCE"); env != nullptr && *env != '\0') {
        source = env;
    }
    std::string path = "Z:" + source + "/out";
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path + "\\";
}

struct UiRun {
    INT_PTR result = -1;
    bool automationOk = false;
    std::string error;
};

// Runs the dialog modally on this thread while the script drives it.
inline UiRun RunModal(CDialog& dialog, const std::string& script) {
    UiRun run;
    std::string error;
    if (!sim::StartUiAutomation(script, error)) {
        run.error = "script: " + error;
        return run;
    }
    run.result = dialog.DoModal();
    run.automationOk = sim::FinishUiAutomation(run.error);
    return run;
}

#define EXPECT_UI_RAN(run) EXPECT_TRUE((run).automationOk) << (run).error

inline nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

inline nlohmann::json ControlOf(const nlohmann::json& dump, int id) {
    for (const auto& control : dump["controls"]) {
        if (control["id"] == id) {
            return control;
        }
    }
    ADD_FAILURE() << "no control " << id << " in the dump";
    return nlohmann::json::object();
}

inline RECT RectOf(const nlohmann::json& item) {
    const auto& r = item["rect"];
    return RECT{r[0].get<LONG>(), r[1].get<LONG>(), r[2].get<LONG>(), r[3].get<LONG>()};
}

// Reads back the PNGs the automation writes, with a decoder of their own
// (stb_image, tests/wine/png_read_support.cpp): 8-bit RGB.
bool DecodePng(const std::string& data, RgbImage& image);

inline bool ReadPng(const std::string& path, RgbImage& image) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return DecodePng(data.str(), image);
}

// A screenshot with the dump taken right after it: positions of controls
// inside the picture.
struct Snapshot {
    RgbImage image;
    nlohmann::json dump;
    POINT origin{}; // screen position of the picture's top left

    // The pixel at screen position (x, y), as a COLORREF; 0xFFFFFFFF outside.
    uint32_t At(int x, int y) const {
        const int px = x - origin.x;
        const int py = y - origin.y;
        return image.Contains(px, py) ? image.At(px, py) : 0xFFFFFFFFu;
    }
};

inline bool LoadSnapshot(const std::string& png, const std::string& json, Snapshot& snapshot) {
    if (!ReadPng(png, snapshot.image)) {
        return false;
    }
    snapshot.dump = ReadJson(json);
    if (snapshot.dump.is_discarded()) {
        return false;
    }
    const RECT dialog = RectOf(snapshot.dump);
    snapshot.origin = POINT{dialog.left, dialog.top};
    return true;
}

// The registry key of a test: SOFTWARE\Gelvintra\VEK\<subkey> under the
// current user, removed before and after.
class ScratchKey {
  public:
    explicit ScratchKey(std::string subkey) : mSubkey(std::move(subkey)) { Remove(); }
    ~ScratchKey() { Remove(); }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    const std::string& subkey() const { return mSubkey; }
    std::string path() const { return "SOFTWARE\\Gelvintra\\VEK\\" + mSubkey; }

    std::optional<std::string> Value(const std::string& name) const {
        char buffer[512] = {};
        DWORD size = sizeof buffer;
        if (::RegGetValueA(HKEY_CURRENT_USER, path().c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        return std::string(buffer);
    }

    void Set(const std::string& name, const std::string& text) const {
        ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, path().c_str(), name.c_str(), REG_SZ, text.c_str(),
                                    static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
    }

    int ValueCount() const {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return 0;
        }
        DWORD values = 0;
        ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                           nullptr, nullptr);
        ::RegCloseKey(key);
        return static_cast<int>(values);
    }

  private:
    void Remove() const { ::RegDeleteTreeA(HKEY_CURRENT_USER, path().c_str()); }

    std::string mSubkey;
};

} // namespace dialog_tests
