// The module's application object and the DLL entry that gives it the
// module's instance, so dialogs and bitmaps come from Vortane.dll itself.
#include "ui/win_app.h"

#include <windows.h>

class CVortaneApp : public CWinApp {
  public:
    CVortaneApp() noexcept = default;
    ~CVortaneApp() override = default;

    BOOL InitInstance() override {
        CWinApp::InitInstance();
        return TRUE;
    }
};

namespace {

CVortaneApp theApp;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ::DisableThreadLibraryCalls(instance);
        return CWinApp::ProcessAttach(instance);
    case DLL_PROCESS_DETACH:
        CWinApp::ProcessDetach();
        return TRUE;
    default:
        return TRUE;
    }
}
