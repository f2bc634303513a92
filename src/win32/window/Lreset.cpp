// SPDX-License-Identifier: MIT
#include "Lreset.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "ApplicationPrompt.h"
#include "Exception.h"
#include "LresetForm.h"
#include "MemoLog.h"
#include "PresenceCheck.h"
#include "ProductTexts.h"
#include "ResetProcedure.h"
#include "TApplication.h"
#include "WideText.h"
#include "WindowClass.h"
#include "WindowSwitch.h"

TForm1* Form1 = nullptr;

namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
// Posted by the first paint: the buttons' hints are made once the window is up.
constexpr UINT kAddHints = WM_APP + 0x100;

const lreset::LresetForm& kForm = lreset::kLresetForm;

Font::Description fontOf(const lreset::FormFont& font) {
    return {lreset::widen(font.face), font.height, font.bold, font.italic};
}

std::unique_ptr<TCoolBtn> makeButton(HWND panel, int id, const lreset::FormButton& form) {
    const lreset::FormBounds& at = form.control.bounds;
    auto made = std::make_unique<TCoolBtn>(panel, id, lreset::widen(form.caption),
                                           fontOf(form.font), at.left, at.top, at.width, at.height);
    made->FontColor = form.font.color;
    made->ColorStart = form.colorStart;
    made->ColorEnd = form.colorEnd;
    made->ShadowColor = form.shadowColor;
    made->Color = form.color;
    made->Options = form.paintGradiently ? TCoolBtn::ocPaintGradiently : 0u;
    return made;
}

}  // namespace

TForm1::TForm1(HWND owner, lreset::Hive& hive, lreset::Prompt* prompt) : hive_(hive) {
    if (prompt == nullptr) {
        ownPrompt_ = std::make_unique<lreset::ApplicationPrompt>();
        prompt = ownPrompt_.get();
    }
    prompt_ = prompt;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // No background brush: the panel covers every pixel of the client area.
    registerWindowClass(instance, kWindowClass, DefWindowProcW, nullptr,
                        "The main window's class cannot be registered");

    RECT frame{0, 0, kForm.clientWidth, kForm.clientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    window_ = CreateWindowExW(kExStyle, kWindowClass, lreset::widen(kForm.caption).c_str(), kStyle,
                              kForm.designLeft, kForm.designTop, frame.right - frame.left,
                              frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    if (window_ == nullptr) {
        throw lreset::Exception("The main window cannot be created");
    }
    // Until the procedure is in place the window answers as any other; nothing of it is seen.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::windowProc));

    try {
        const lreset::FormBounds& panel = kForm.CoolPanel1.control.bounds;
        CoolPanel1 =
            std::make_unique<TCoolPanel>(window_, panel.left, panel.top, panel.width, panel.height);
        CoolPanel1->setColor(kForm.CoolPanel1.color);
        // The logo takes its picture's size.
        const lreset::FormBounds& logo = kForm.Image1.control.bounds;
        Image1 =
            std::make_unique<TImage>(Picture::fromResource(instance, L"LOGO"), logo.left, logo.top);
        CoolPanel1->addGraphic(Image1.get());
        CoolImages1 = std::make_unique<TCoolImages>();
        Reinit = makeButton(CoolPanel1->Handle(), kReinitId, kForm.Reinit);
        CoolBtn2 = makeButton(CoolPanel1->Handle(), kCoolBtn2Id, kForm.CoolBtn2);
        const lreset::FormBounds& memo = kForm.Cool.control.bounds;
        Cool = std::make_unique<TCoolMemo>(*CoolPanel1, kCoolId, fontOf(kForm.Cool.font), memo.left,
                                           memo.top, memo.width, memo.height);
        Cool->FontColor = kForm.Cool.font.color;
        CoolBtn1 = makeButton(CoolPanel1->Handle(), kCoolBtn1Id, kForm.CoolBtn1);
        arrangeTabOrder();

        // The image list's reference from the panel is resolved once all components exist.
        CoolImages1->add(Picture::fromResource(instance, L"WALLPAPER"));
        CoolPanel1->setCoolImages(CoolImages1.get());
        CoolPanel1->setIdWallpaper(kForm.CoolPanel1.idWallpaper);

    } catch (...) {
        DestroyWindow(window_);
        throw;
    }

    log_ = std::make_unique<lreset::MemoLog>(*Cool);
    reinitSwitch_ = std::make_unique<lreset::WindowSwitch>(*Reinit);
    Reinit->OnClick = [this] { ReinitClick(); };
    CoolBtn2->OnClick = [this] { CoolBtn2Click(); };
    CoolBtn1->OnClick = [this] { CoolBtn1Click(); };

    // Takes the focus when the window first becomes active.
    TCoolBtn::rememberActiveControl(window_, Reinit->Handle());
}

TForm1::~TForm1() {
    if (CoolPanel1) {
        CoolPanel1->setCoolImages(nullptr);
    }
    CoolBtn1.reset();
    Cool.reset();
    CoolBtn2.reset();
    Reinit.reset();
    CoolPanel1.reset();
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::CoolBtn2Click() {
    std::exit(0);
}

void TForm1::FormPaint() {
    if (Cool->lineCount() != 0) {
        return;
    }
    lreset::runPresenceCheck(hive_, *log_, *reinitSwitch_);
}

void TForm1::ReinitClick() {
    lreset::runResetProcedure(hive_, *log_, *prompt_);
}

void TForm1::CoolBtn1Click() {
    for (const std::string_view line : lreset::kAboutLines) {
        log_->append(line);
    }
}

void TForm1::addHints() {
    // The common controls are loaded only now that the window is up: linked to the program,
    // they would be loaded before it could show, and under Wine that is a tenth of its start.
    // Nobody can point at a button within the moment this takes.
    const HMODULE commonControls = LoadLibraryW(L"comctl32.dll");
    if (commonControls == nullptr) {
        return;  // no hints, which loses nothing else
    }
    using Initialise = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto initialise = reinterpret_cast<Initialise>(
        reinterpret_cast<void (*)()>(GetProcAddress(commonControls, "InitCommonControlsEx")));
    if (initialise != nullptr) {
        const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        initialise(&controls);
    }
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (tooltip_ == nullptr) {
        return;
    }
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, kForm.hintPauseMs);
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kForm.hintHidePauseMs);
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_RESHOW, 0);
    Reinit->setHint(tooltip_, lreset::widen(kForm.Reinit.hint));
    CoolBtn2->setHint(tooltip_, lreset::widen(kForm.CoolBtn2.hint));
    CoolBtn1->setHint(tooltip_, lreset::widen(kForm.CoolBtn1.hint));
}

void TForm1::arrangeTabOrder() {
    std::vector<std::pair<int, HWND>> stops;
    const std::pair<const lreset::FormControl&, const TWinControl&> controls[] = {
        {kForm.Reinit.control, *Reinit},
        {kForm.CoolBtn2.control, *CoolBtn2},
        {kForm.Cool.control, *Cool},
        {kForm.CoolBtn1.control, *CoolBtn1}};
    for (const auto& [form, control] : controls) {
        if (form.tabOrder != lreset::FormControl::kNoTabStop) {
            stops.emplace_back(form.tabOrder, control.Handle());
        }
    }
    std::ranges::sort(stops);
    HWND previous = HWND_TOP;
    for (const auto& [order, control] : stops) {
        SetWindowPos(control, previous, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        previous = control;
    }
}

void TForm1::centreOnScreen() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::activate(bool active) {
    if (!active) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) {
            TCoolBtn::rememberActiveControl(window_, focus);
        }
        return;
    }
    // The control that had the focus gets it back; when it has been disabled meanwhile no
    // control takes it, so that a stray Enter presses nothing.
    const HWND remembered = TCoolBtn::activeControl(window_);
    if (remembered != nullptr && IsWindowEnabled(remembered) && IsWindowVisible(remembered)) {
        SetFocus(remembered);
    } else {
        SetFocus(window_);
    }
}

void TForm1::tabOn(bool backward) {
    // The dialog manager would start from either end of the tab order; the form starts from
    // the place of the control that had the focus.
    HWND place = TCoolBtn::activeControl(window_);
    if (place != nullptr && !IsChild(window_, place)) {
        place = nullptr;
    }
    const HWND next = GetNextDlgTabItem(window_, place, backward ? TRUE : FALSE);
    if (next != nullptr && IsChild(window_, next)) {
        SetFocus(next);
    }
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    TApplication::runHandler([&] { result = self->handle(message, wParam, lParam); });
    return result;
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            // The form's own surface lies under the panel: nothing of it is drawn. The paint
            // event itself is what the presence check waits for.
            PAINTSTRUCT ps{};
            BeginPaint(window_, &ps);
            EndPaint(window_, &ps);
            FormPaint();
            if (!hintsPosted_) {
                hintsPosted_ = true;
                PostMessageW(window_, kAddHints, 0, 0);
            }
            return 0;
        }
        case kAddHints:
            addHints();
            return 0;
        case WM_SHOWWINDOW:
            if (wParam != 0 && !shownOnce_) {
                shownOnce_ = true;
                centreOnScreen();
            }
            break;
        case WM_SIZE:
            // The panel always covers the whole client area (a maximised window too).
            if (CoolPanel1) {
                CoolPanel1->setBounds(0, 0, LOWORD(lParam), HIWORD(lParam));
            }
            return 0;
        case WM_ACTIVATE:
            activate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_CLOSE:
            // Closing the main form ends the application; another form would only hide.
            if (Application != nullptr && Application->MainForm() == this) {
                Application->Terminate();
            } else {
                ShowWindow(window_, SW_HIDE);
            }
            return 0;
        case WM_GETDLGCODE:
            // Asked only while the form itself has the focus: Tab and Shift+Tab are its own.
            return DLGC_WANTTAB;
        case WM_KEYDOWN:
            if (wParam == VK_TAB) {
                tabOn(GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            break;
        case WM_COMMAND:
            // IDOK and IDCANCEL from the dialog manager (Enter with no button focused, Esc):
            // the window has no default and no cancel button.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
