// What the dialog automation's dump writes of a dialog: the window tree
// around it as another program would see it, and each control's state.
#include "sim/win/dialog_dump.h"
#include "sim/win/own_dialog.h"
#include "sim/win/screen_shot.h"
#include "sim/win/win_text.h"
#include "ui/dc_guards.h"

#include <nlohmann/json.hpp>

namespace sim {

// Describes one dialog and its direct child windows as a single line of JSON. DumpDialog collects
// the facts about the dialog, its owner and its monitor first, then walks the children and appends
// one object per control, leaving a field null where it does not apply to that kind of control.
// Texts, check states, images and selections are asked for by window messages, with the results
// preset to zero. A bitmap static is named by comparing its pixels with the resources of the
// dialog's module, which IdentifyImage loads on first need and keeps in the caller's map for later
// dumps.
std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, &length)) {
        return {};
    }
    // WM_GETTEXT takes a buffer size that includes the terminating null, while its answer leaves
    // the null out: a text of 2 characters needs a buffer of 3 and reports 2 copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied);
    // The length asked for earlier may be larger than what was copied, so the copied count
    // decides; without this cut the result would end in null characters.
    text.resize(static_cast<size_t>(copied));
    return Utf8FromWide(text);
}

namespace {

std::string ClassOf(HWND window) {
    wchar_t name[128] = {};
    ::GetClassNameW(window, name, 128);
    return Utf8FromWide(name);
}

// Reads the bitmap as 32-bit pixels with the width appended, so that two images can be compared
// with a plain vector comparison. An empty result means the bitmap could not be read.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap) {
    BITMAP info{};
    if (::GetObjectW(bitmap, sizeof info, &info) == 0) {
        return {};
    }
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    BITMAPINFO format = TopDownDibInfo(width, height, 32);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    const WindowDc screen(nullptr);
    // GetDIBits returns the number of rows it copied. Anything but the full height counts as a
    // failure, so a partly read image is not compared.
    if (::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS) !=
        height) {
        return {};
    }
    // The top byte of a 32-bit pixel carries no colour and may differ between equal images:
    // 0xFF102030 and 0x00102030 both become 0x00102030.
    for (uint32_t& p : pixels) {
        p &= 0x00FFFFFF;
    }
    // A 2 by 8 and a 4 by 4 bitmap of one colour both give 16 equal pixels; the last element, 2
    // against 4, tells them apart.
    pixels.push_back(static_cast<uint32_t>(width)); // the size takes part in the comparison
    return pixels;
}

BOOL CALLBACK CollectBitmapId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) noexcept {
    // A resource is named by a number or by a string. For a string the pointer is an address and
    // not an id, so it is passed over.
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<int>*>(param)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

// Which bitmap resource of the dialog's module the image shows: its
// pixels are compared with each of the module's bitmaps. 0 for none.
int IdentifyImage(ModuleBitmaps& known, HINSTANCE module, HBITMAP image) {
    // The map entry is made even for a module without bitmaps, so the resources are enumerated
    // once per module and not once per image.
    auto found = known.find(module);
    if (found == known.end()) {
        std::vector<int> ids;
        ::EnumResourceNamesW(module, MAKEINTRESOURCEW(2), CollectBitmapId, reinterpret_cast<LONG_PTR>(&ids));
        std::vector<std::pair<int, std::vector<uint32_t>>> bitmaps;
        for (int id : ids) {
            HBITMAP loaded = ::LoadBitmapW(module, MAKEINTRESOURCEW(id));
            if (loaded != nullptr) {
                // PixelsOf copies the pixels out, so the handle can be deleted straight
                // afterwards.
                bitmaps.emplace_back(id, PixelsOf(loaded));
                ::DeleteObject(loaded);
            }
        }
        found = known.emplace(module, std::move(bitmaps)).first;
    }
    const std::vector<uint32_t> pixels = PixelsOf(image);
    // A resource that could not be read is kept as an empty list, and an unreadable image would
    // compare equal to it and get its id.
    if (pixels.empty()) {
        return 0;
    }
    // If two resources have the same pixels, the one enumerated first gives the id.
    for (const auto& [id, bitmap] : found->second) {
        if (bitmap == pixels) {
            return id;
        }
    }
    return 0;
}

} // namespace

std::string DumpDialog(HWND dialog, ModuleBitmaps& bitmaps) {
    using Json = nlohmann::ordered_json;
    const auto rectJson = [](const RECT& r) { return Json::array({r.left, r.top, r.right, r.bottom}); };
    const auto windowRect = [&](HWND window) {
        RECT r{};
        ::GetWindowRect(window, &r);
        return rectJson(r);
    };
    // Taken once before the walk, so at most one control is reported as focused.
    const HWND focus = FocusOnThreadOf(dialog);
    const auto module = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(dialog, GWLP_HINSTANCE));

    // The window tree around the dialog, as another program would see it.
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    // GetMonitorInfoW fails unless cbSize is set first. The other members start at zero, which is
    // what the work area shows if the call fails.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const auto handleJson = [](HWND window) { return reinterpret_cast<uintptr_t>(window); };
    Json out = {{"class", ClassOf(dialog)},
                {"title", TextOf(dialog)},
                {"rect", windowRect(dialog)},
                {"handle", handleJson(dialog)},
                {"enabled", ::IsWindowEnabled(dialog) != FALSE},
                {"foreground", ::GetForegroundWindow() == dialog},
                {"owner", handleJson(owner)},
                {"ownerTitle", owner != nullptr ? TextOf(owner) : ""},
                {"ownerEnabled", owner != nullptr && ::IsWindowEnabled(owner)},
                {"ownerRect", owner != nullptr ? windowRect(owner) : Json()},
                {"workArea", rectJson(monitor.rcWork)},
                {"controls", Json::array()}};
    // GW_CHILD and GW_HWNDNEXT follow the z-order of the direct children; windows nested deeper
    // are not listed.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const std::string cls = ClassOf(child);
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        // Stays null for a control without a check state, which keeps it apart from an unchecked
        // box, written as false. An indeterminate three-state box is written as false too.
        Json checked;
        // The button type is a number and not a set of flags: BS_AUTOCHECKBOX is 3, which has the
        // bits of BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). It has to be masked out and compared
        // whole.
        const LONG buttonType = style & BS_TYPEMASK;
        // Window class names do not depend on case, so neither does the comparison.
        if (::lstrcmpiA(cls.c_str(), "Button") == 0 &&
            (buttonType == BS_CHECKBOX || buttonType == BS_AUTOCHECKBOX || buttonType == BS_3STATE ||
             buttonType == BS_AUTO3STATE || buttonType == BS_RADIOBUTTON || buttonType == BS_AUTORADIOBUTTON)) {
            DWORD_PTR state = 0;
            SendWithTimeout(child, BM_GETCHECK, 0, 0, &state);
            checked = state == BST_CHECKED;
        }
        // Null means no bitmap static, or one that has no bitmap set; 0 means a bitmap that
        // matches none of the module's resources.
        Json image;
        if (::lstrcmpiA(cls.c_str(), "Static") == 0 && (style & SS_TYPEMASK) == SS_BITMAP) {
            DWORD_PTR handle = 0;
            SendWithTimeout(child, STM_GETIMAGE, IMAGE_BITMAP, 0, &handle);
            if (handle != 0) {
                image = IdentifyImage(bitmaps, module, reinterpret_cast<HBITMAP>(handle));
            }
        }
        Json selection;
        if (::lstrcmpiA(cls.c_str(), "Edit") == 0) {
            DWORD start = 0;
            DWORD end = 0;
            // The positions come back through the pointers because the message's return value has
            // only 16 bits for each. Equal positions, such as 3 and 3, are a caret with nothing
            // selected.
            SendWithTimeout(child, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            selection = Json::array({start, end});
        }
        out["controls"].push_back({{"id", ::GetDlgCtrlID(child)},
                                   {"class", cls},
                                   {"text", TextOf(child)},
                                   {"enabled", ::IsWindowEnabled(child) != FALSE},
                                   {"visible", ::IsWindowVisible(child) != FALSE},
                                   {"checked", checked},
                                   {"image", image},
                                   {"focused", focus == child},
                                   {"selection", selection},
                                   {"style", static_cast<unsigned long>(style)},
                                   {"rect", windowRect(child)}});
    }
    // A text that is no valid UTF-8 would make the dump fail: replaced, shown.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace sim
