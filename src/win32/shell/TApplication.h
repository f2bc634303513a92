// SPDX-License-Identifier: MIT
// TApplication: lreset's application object on Windows. It owns a hidden top-level window,
// the application window, titled with the application's title and showing MAINICON; that
// window carries the taskbar button and owns every form, so the forms (tool windows) have no
// button of their own. The first form made through CreateForm is the main form; closing it
// ends Run.
//
// No C++ exception ever travels through a window procedure: each procedure runs its handlers
// through runHandler, which hands a failure to HandleException. There an lreset::EAbort is
// dropped without a word and any other failure goes to the failure display (ShowException);
// the loop then goes on with the next message.
//
// Everything here belongs to the GUI thread. One object per process, reachable as Application
// while it lives.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TForm.h"

class TApplication {
  public:
    // Creates the application window, still hidden, with the platform's default title: the
    // program's file name cut at its first '.', every character after the first in lower case.
    // Throws lreset::Exception when the window cannot be made.
    explicit TApplication(HINSTANCE instance);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts COM on this thread (single-threaded apartment), which the picture decoder needs.
    void Initialize();

    // The title is the application window's text: the taskbar button's text and the failure
    // display's caption. Reading gives at most 255 characters.
    std::wstring Title() const;
    void setTitle(std::wstring_view title);

    HWND Handle() const { return window_; }
    TForm* MainForm() const { return mainForm_; }

    // Builds a form of class Form, owned by the application window, and keeps it until the
    // application ends; the first one becomes the main form. `reference` is null while the
    // form is built, and stays null when building it throws; the exception leaves this call.
    template <class Form, class... Args>
    void CreateForm(Form*& reference, Args&&... args);

    // Applies the launch show command to the main form and handles messages until the
    // application is terminated. SW_SHOWMAXIMIZED shows the main form maximised;
    // SW_SHOWMINNOACTIVE shows only the taskbar button, and restoring that shows the form in
    // its normal state; anything else shows it normally. Returns at once without a main form.
    void Run();

    // Ends Run after the current message: posts WM_QUIT with exit code 0.
    void Terminate();

    // Hides the main form and leaves only the taskbar button; Restore brings the form back in
    // its normal state.
    void Minimize();
    void Restore();

    // A message box modal to the whole application: every visible, enabled top-level window of
    // this thread is disabled while it is up, then enabled again, and the window that was
    // active is activated again. The box is owned by the application window. `flags` are the
    // MB_ flags; returns the button that closed it (IDOK, IDCANCEL...), 0 if it could not be
    // shown.
    int MessageBox(std::wstring_view text, std::wstring_view caption, std::uint32_t flags);

    // The failure display: the failure's message, with a full stop added by the rule of
    // lreset::failureText, captioned with the title (or "lreset" without an application
    // object), MB_OK | MB_ICONSTOP. Returns when the user has closed it.
    static void ShowException(const std::exception& failure);

    // Where a failure caught while handling a message goes: a window holding the mouse capture
    // is sent WM_CANCELMODE first; an lreset::EAbort is then dropped, anything else shown.
    static void HandleException(const std::exception& failure);

    // Runs `handler` and keeps every failure here (see HandleException); never throws. A
    // failure outside the std::exception family is shown with a text of its own.
    template <class Handler>
    static void runHandler(Handler&& handler) noexcept;

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void adopt(std::unique_ptr<TForm> form);
    static void handleUnknownFailure() noexcept;
    static void handleFailure(const std::exception& failure) noexcept;

    HWND window_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool comStarted_ = false;
    bool terminated_ = false;
};

// The one application object while it lives, else null.
extern TApplication* Application;

template <class Form, class... Args>
void TApplication::CreateForm(Form*& reference, Args&&... args) {
    reference = nullptr;
    forms_.reserve(forms_.size() + 1);
    auto form = std::make_unique<Form>(window_, std::forward<Args>(args)...);
    reference = form.get();
    adopt(std::move(form));
}

template <class Handler>
void TApplication::runHandler(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& failure) {
        handleFailure(failure);
    } catch (...) {
        handleUnknownFailure();
    }
}
