// The application object of a module: one instance, constructed when the
// library is loaded; DllMain hands it the module's instance.
#pragma once

#include <windows.h>

class CWinApp {
  public:
    CWinApp() noexcept;
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    HINSTANCE mInstance = nullptr;

    // The one application object of this module, or null.
    static CWinApp* Current() noexcept;
    // From DllMain: records the instance as the module's and runs InitInstance.
    static BOOL ProcessAttach(HINSTANCE instance) noexcept;
    static void ProcessDetach() noexcept;
};
