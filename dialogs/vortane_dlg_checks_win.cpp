// What OK refuses in the main dialog's number fields, and how it says so.
#include "dialogs/vortane_dlg.h"
#include "res/resource.h"
#include "settings/settings.h"

#include <optional>
#include <string>

namespace {

struct NumberField {
    int id;
    const wchar_t* name;
    bool isCode;
    int fromId; // a code "to": its "from", which it may not be smaller than; else 0
};
// The texts are UTF-16, so that they read right in any code page.
constexpr NumberField kNumberFields[] = {
    {IDC_LAYER_FROM1, L"[육각볼트] 가공코드 시작", true, 0},
    {IDC_LAYER_TO1, L"[육각볼트] 가공코드 끝", true, IDC_LAYER_FROM1},
    {IDC_LAYER1, L"[육각볼트] 작성레이어", false, 0},
    {IDC_LAYER_FROM2, L"[스크류 플러그] 가공코드 시작", true, 0},
    {IDC_LAYER_TO2, L"[스크류 플러그] 가공코드 끝", true, IDC_LAYER_FROM2},
    {IDC_LAYER2, L"[스크류 플러그] 작성레이어", false, 0},
};
constexpr wchar_t kCaption[] = L"육각볼트작성";

bool IsBlankText(const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

// What is wrong with the text of a field, or nothing. A code "to" left
// empty selects the single code "from". Codes are compared as unsigned
// numbers where they are used, so one below 0 would take every code.
std::optional<std::wstring> ProblemOf(const NumberField& field, const std::string& text, int32_t from) {
    const bool mayBeEmpty = field.fromId != 0;
    if (text.size() > kSettingTextMaxBytes) {
        return L"에는 254바이트(한글 127자)까지 입력할 수 있습니다.";
    }
    if (mayBeEmpty && IsBlankText(text)) {
        return std::nullopt;
    }
    const wchar_t* orEmpty = mayBeEmpty ? L"입력하거나 비워 두십시오." : L"입력하십시오.";
    if (!IsWholeNumberText(text)) {
        return std::wstring(L"에는 정수를 ") + orEmpty;
    }
    const int32_t value = TextToInt(text);
    if (field.isCode && value < 0) {
        return std::wstring(L"에는 0 이상의 정수를 ") + orEmpty;
    }
    if (mayBeEmpty && value < from) {
        return L"에는 가공코드 시작(" + std::to_wstring(from) + L") 이상의 정수를 " + orEmpty;
    }
    return std::nullopt;
}

} // namespace

bool VortaneDlg::CheckNumberFields(DataExchange& dx) {
    int32_t from = 0;
    for (const NumberField& field : kNumberFields) {
        HWND edit = GetDlgItem(field.id);
        // A greyed group is not drawn; its fields cannot take the focus either.
        if (edit == nullptr || !::IsWindowEnabled(edit)) {
            continue;
        }
        std::string text;
        dx.Text(field.id, text);
        const std::optional<std::wstring> problem = ProblemOf(field, text, from);
        if (!problem) {
            // The fields go in order: a "from" is checked before its "to".
            if (field.isCode && field.fromId == 0) {
                from = TextToInt(text);
            }
            continue;
        }
        const std::wstring message = field.name + *problem;
        ::MessageBoxW(GetSafeHwnd(), message.c_str(), kCaption, MB_OK | MB_ICONWARNING);
        ::SendMessageW(GetSafeHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        return false;
    }
    return true;
}
