// A modal dialog on a template of our module, with one dialog procedure
// and a plain switch that forwards to virtual handlers.
#pragma once

#include "ui/data_exchange.h"
#include "ui/wnd.h"

#include <windows.h>

// The last mouse button press a modal dialog's loop on this thread took from
// the queue (message 0 before any).
const MSG& LastMousePress() noexcept;

class CDialog : public CWnd {
  public:
    explicit CDialog(int templateId, CWnd* parent = nullptr) noexcept : mTemplateId(templateId), mParent(parent) {}
    ~CDialog() override = default;

    // IDOK, IDCANCEL or the value given to EndDialog; -1 when the dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(int result) noexcept;
    int templateId() const noexcept { return mTemplateId; }

    // Runs DoDataExchange towards the members (true) or the controls (false);
    // false when the exchange refused the controls' contents.
    bool UpdateData(bool saveAndValidate);

    // Sees the keyboard messages of the modal loop before the controls do;
    // true consumes the message.
    virtual BOOL PreTranslateMessage(MSG& msg);
    // Data exchange from the controls, then the run ends with IDOK; a refused
    // exchange keeps the dialog open.
    virtual void OnOK();
    virtual void OnCancel();

  protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    // true when handled.
    virtual bool OnCommand(int id, int code);
    // true when the dialog painted itself.
    virtual bool OnPaint() { return false; }
    virtual void OnDestroy() {}
    virtual INT_PTR DialogMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

    int mTemplateId;
    CWnd* mParent;
};
