// SPDX-License-Identifier: MIT
#include "TApplication.h"

#include <objbase.h>

#include <algorithm>

#include "Exception.h"
#include "FailureText.h"
#include "WideText.h"
#include "WindowClass.h"

// Set at the end of the constructor once the window exists. The destructor clears it only while it
// still points at that object.
TApplication* Application = nullptr;

namespace {

constexpr wchar_t kWindowClass[] = L"TApplication";

// The title a program has before it sets one: its file name up to the first '.', the first
// character as it is and the rest in lower case.
std::wstring defaultTitle() {
    // Resizing to the returned count drops the unused tail. Without a separator, npos + 1 wraps to
    // 0 and the whole name is kept; without a dot, the whole name stays too. For example,
    // C:\Apps\LRESET.EXE becomes LRESET, then Lreset.
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    path.resize(length);
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.find(L'.'));
    if (name.size() > 1) {
        CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    }
    return name;
}

// keep is the application window, left enabled so it can own the box. windows lists exactly what
// disableOne turned off.
struct DisabledWindows {
    HWND keep = nullptr;
    std::vector<HWND> windows;
};

BOOL CALLBACK disableOne(HWND window, LPARAM context) {
    auto* disabled = reinterpret_cast<DisabledWindows*>(context);
    // Hidden or already disabled windows are skipped, so nothing disabled elsewhere is enabled
    // afterwards. Returning TRUE continues the enumeration.
    if (window != disabled->keep && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabled->windows.push_back(window);
    }
    return TRUE;
}

}  // namespace

TApplication::TApplication(HINSTANCE instance) {
    registerWindowClass(instance, kWindowClass, &TApplication::windowProc,
                        LoadIconW(instance, L"MAINICON"),
                        "The application window cannot be registered");
    // A window of no size in the middle of the screen: never seen, but a real top-level
    // window with a caption, so that the taskbar shows a button for it.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    // this is the creation parameter that windowProc stores at WM_NCCREATE.
    window_ = CreateWindowExW(0, kWindowClass, defaultTitle().c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              x, y, 0, 0, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        throw lreset::Exception("The application window cannot be created");
    }
    // Set only once the window exists; a throw above leaves Application unchanged.
    Application = this;
}

TApplication::~TApplication() {
    // Forms first: their windows are owned by the application window.
    forms_.clear();
    mainForm_ = nullptr;
    DestroyWindow(window_);
    // Balances only a successful Initialize; a failed CoInitializeEx must not be matched.
    if (comStarted_) {
        CoUninitialize();
    }
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    // S_FALSE, when COM is already started on this thread, also counts as success and is balanced
    // in the destructor.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(result);
}

std::wstring TApplication::Title() const {
    // The 256-character buffer holds at most 255 characters plus the terminator. A failed read
    // returns 0, giving an empty title.
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window_, text, 256);
    return std::wstring(text, static_cast<std::size_t>(std::max(length, 0)));
}

void TApplication::setTitle(std::wstring_view title) {
    SetWindowTextW(window_, std::wstring(title).c_str());
}

void TApplication::adopt(std::unique_ptr<TForm> form) {
    // The first form adopted stays the main form; later ones never replace it.
    if (mainForm_ == nullptr) {
        mainForm_ = form.get();
    }
    forms_.push_back(std::move(form));
}

void TApplication::Run() {
    if (mainForm_ == nullptr) {
        return;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // The launch show command, for example a shortcut set to run maximised. Without
    // STARTF_USESHOWWINDOW, SW_SHOWDEFAULT applies and the form shows normally.
    const int show =
        (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;

    if (show == SW_SHOWMINNOACTIVE) {
        ShowWindow(window_, SW_SHOWMINNOACTIVE);
    } else {
        // Shows the zero-size application window for its taskbar button without taking activation
        // from the form shown next.
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        ShowWindow(mainForm_->Handle(),
                   show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }

    MSG message;
    // WM_ENDSESSION also sets terminated_. GetMessageW returning 0 (WM_QUIT) or -1 (error) ends
    // the loop too.
    while (!terminated_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            terminated_ = true;
            break;
        }
        // Tab, Shift+Tab, Space and Enter move between and press the main form's controls.
        if (mainForm_ != nullptr && IsDialogMessageW(mainForm_->Handle(), &message)) {
            // A message the dialog manager used is not dispatched again.
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::Terminate() {
    PostQuitMessage(0);
}

void TApplication::Minimize() {
    if (mainForm_ != nullptr) {
        // The form is hidden rather than minimised, so only the application window's button
        // remains.
        ShowWindow(mainForm_->Handle(), SW_HIDE);
    }
    ShowWindow(window_, SW_MINIMIZE);
}

void TApplication::Restore() {
    if (IsIconic(window_)) {
        ShowWindow(window_, SW_RESTORE);
    }
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    if (mainForm_ != nullptr) {
        const HWND form = mainForm_->Handle();
        ShowWindow(form, SW_SHOWNORMAL);
        SetForegroundWindow(form);
    }
}

int TApplication::MessageBox(std::wstring_view text, std::wstring_view caption,
                             std::uint32_t flags) {
    // Taken before any window is disabled, since disabling can move activation away.
    const HWND active = GetActiveWindow();
    DisabledWindows disabled{window_, {}};
    // Enumerates this thread's top-level windows, leaving the application window enabled as the
    // box's owner.
    EnumThreadWindows(GetCurrentThreadId(), &disableOne, reinterpret_cast<LPARAM>(&disabled));
    const int answer =
        MessageBoxW(window_, std::wstring(text).c_str(), std::wstring(caption).c_str(), flags);
    // Only the windows this call disabled are enabled again.
    for (const HWND window : disabled.windows) {
        EnableWindow(window, TRUE);
    }
    if (active != nullptr && IsWindow(active)) {
        SetActiveWindow(active);
    }
    return answer;
}

void TApplication::ShowException(const std::exception& failure) {
    const auto* own = dynamic_cast<const lreset::Exception*>(&failure);
    // lreset::Exception supplies Message(); any other std::exception supplies what().
    const std::string message = own != nullptr ? own->Message() : std::string(failure.what());
    const std::wstring text = lreset::widen(lreset::failureText(message));
    constexpr std::uint32_t kFlags = MB_OK | MB_ICONSTOP;
    if (Application != nullptr) {
        Application->MessageBox(text, Application->Title(), kFlags);
    } else {
        MessageBoxW(nullptr, text.c_str(), L"lreset", kFlags);
    }
}

void TApplication::HandleException(const std::exception& failure) {
    // A window holding the mouse capture is told to cancel its mode, so a failure in the middle of
    // a drag does not leave it holding the mouse while the box is up.
    if (const HWND capture = GetCapture(); capture != nullptr) {
        SendMessageW(capture, WM_CANCELMODE, 0, 0);
    }
    if (dynamic_cast<const lreset::EAbort*>(&failure) != nullptr) {
        return;
    }
    ShowException(failure);
}

void TApplication::handleFailure(const std::exception& failure) noexcept {
    try {
        HandleException(failure);
    } catch (...) {
        // The display itself failed (out of memory, say): there is nowhere left to report it,
        // and it must not leave the window procedure.
    }
}

void TApplication::handleUnknownFailure() noexcept {
    // Wraps a throw outside std::exception in a fixed lreset::Exception, so it takes the same path
    // as any other failure.
    handleFailure(lreset::Exception("Unknown failure"));
}

LRESULT CALLBACK TApplication::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Storing it in GWLP_USERDATA lets
    // later messages find the object.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // window_ is still null until CreateWindowExW returns, so messages during creation, and
    // messages before WM_NCCREATE, get default handling.
    if (self == nullptr || self->window_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    // If the handler throws, result stays 0 and the failure is shown rather than passed through
    // the window procedure.
    runHandler([&] { result = self->handle(message, wParam, lParam); });
    return result;
}

LRESULT TApplication::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam, hence the mask.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    Minimize();
                    return 0;
                case SC_RESTORE:
                    Restore();
                    return 0;
                case SC_CLOSE:
                    // Close in the taskbar button's menu closes the main form.
                    if (mainForm_ != nullptr) {
                        PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
                    }
                    return 0;
                default:
                    break;
            }
            break;
        case WM_SIZE:
            // The taskbar restores the application window itself: bring the form back too.
            if (wParam == SIZE_RESTORED && mainForm_ != nullptr &&
                !IsWindowVisible(mainForm_->Handle())) {
                Restore();
            }
            return 0;
        case WM_ACTIVATE:
            // Activating the application (its taskbar button) activates the main form.
            if (LOWORD(wParam) != WA_INACTIVE && mainForm_ != nullptr &&
                IsWindowVisible(mainForm_->Handle()) && IsWindowEnabled(mainForm_->Handle())) {
                SetActiveWindow(mainForm_->Handle());
            }
            return 0;
        // Only asks the main form to close; returning without DefWindowProcW keeps this window
        // alive until the destructor.
        case WM_CLOSE:
            if (mainForm_ != nullptr) {
                PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_ENDSESSION:
            // A nonzero wParam means the session really ends. terminated_ stops Run at its next
            // check, and WM_QUIT wakes it if it waits in GetMessageW.
            if (wParam != 0) {
                terminated_ = true;
                Terminate();
            }
            return 0;
        default:
            break;
    }
    // Anything not handled above gets the default behaviour.
    return DefWindowProcW(window_, message, wParam, lParam);
}
