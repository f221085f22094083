/*
 * Registers the module's application object and forwards library attach and detach to its
 * InitInstance and ExitInstance.
 */
#include "ui/win_app.h"
#include "ui/module_state.h"

namespace {

CWinApp* gApp = nullptr;

} // namespace

CWinApp::CWinApp() noexcept { gApp = this; }

CWinApp::~CWinApp() {
    // A later object may have taken the pointer over, and that one must stay registered.
    if (gApp == this) {
        gApp = nullptr;
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* CWinApp::Current() noexcept { return gApp; }

BOOL CWinApp::ProcessAttach(HINSTANCE instance) noexcept {
    // Comes first, so that InitInstance can already look up resources.
    SetModuleInstance(instance);
    if (gApp == nullptr) {
        return TRUE;
    }
    gApp->mInstance = instance;
    try {
        return gApp->InitInstance();
    } catch (...) {
        return FALSE;
    }
}

void CWinApp::ProcessDetach() noexcept {
    if (gApp == nullptr) {
        return;
    }
    try {
        gApp->ExitInstance();
    } catch (...) {
    }
}
