// SPDX-License-Identifier: MIT
// TForm1: lreset's main window on Windows, a tool window owned by the application window and
// centred on the screen when first shown. Its caption, client size and seven components, in
// their order, with their bounds, texts, hints, fonts, colours and tab order, are the form
// data's (kLresetForm), read as the window is made. It wires the window's paint and the three
// buttons to the settings operations:
//   - every paint of the window while the message log is empty runs the presence check;
//   - REINIT runs the reset procedure, About appends three lines, EXIT ends the process.
// Failures that the operations let out go to the application object's failure display.
//
// The window works on the hive it is given, which must outlive it. Construction throws
// lreset::Exception when a picture of the window cannot be read; nothing is shown then.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>

#include "CoolBtn.h"
#include "CoolImages.h"
#include "CoolMemo.h"
#include "CoolPanel.h"
#include "Hive.h"
#include "Image.h"
#include "Prompt.h"
#include "TForm.h"

namespace lreset {
class EnableSwitch;
class MessageLog;
}  // namespace lreset

class TForm1 : public TForm {
  public:
    // Control identifiers; clear of IDOK and IDCANCEL, which the dialog manager sends itself.
    enum ControlId { kReinitId = 100, kCoolBtn2Id, kCoolId, kCoolBtn1Id };

    // `owner` is the application window. The reset's warning is asked through `prompt`, which
    // must outlive the window, or through the application's message box when it is null.
    TForm1(HWND owner, lreset::Hive& hive, lreset::Prompt* prompt = nullptr);
    ~TForm1() override;

    HWND Handle() const override { return window_; }

    // The components, owned by the window, in the order they are made.
    std::unique_ptr<TCoolPanel> CoolPanel1;
    std::unique_ptr<TImage> Image1;
    std::unique_ptr<TCoolImages> CoolImages1;
    std::unique_ptr<TCoolBtn> Reinit;
    std::unique_ptr<TCoolBtn> CoolBtn2;
    std::unique_ptr<TCoolMemo> Cool;
    std::unique_ptr<TCoolBtn> CoolBtn1;

    // EXIT: ends the process at once with exit code 0; the window is not closed first.
    void CoolBtn2Click();
    // Runs the presence check, unless the message log already holds a line.
    void FormPaint();
    // REINIT: the reset procedure, after the user confirms its warning.
    void ReinitClick();
    // About: appends the version and what the utility is for, in English and in French.
    void CoolBtn1Click();

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void centreOnScreen();
    void activate(bool active);
    // Tab or Shift+Tab while the form itself has the focus (its focused control was turned
    // off): the focus moves on in the tab order from that control's place.
    void tabOn(bool backward);
    // The dialog manager moves the focus through the panel's controls in their z-order: it is
    // made the form's tab order.
    void arrangeTabOrder();
    // The buttons' hints (tooltips), made after the first paint.
    void addHints();

    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    lreset::Hive& hive_;
    std::unique_ptr<lreset::Prompt> ownPrompt_;
    lreset::Prompt* prompt_ = nullptr;
    std::unique_ptr<lreset::MessageLog> log_;
    std::unique_ptr<lreset::EnableSwitch> reinitSwitch_;
    bool shownOnce_ = false;
    bool hintsPosted_ = false;
};

// The one main window, set once it has been built; null before, and if building it failed.
extern TForm1* Form1;
