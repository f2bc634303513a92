// SPDX-License-Identifier: MIT
// The real lreset.exe started as a child process, as a launcher starts it: every way it ends
// gives exit code 0, the launch show command is honoured, and a start-up failure shows one box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessagePump.h"
#include "WindowsPath.h"

namespace {

using lreset::testing::pumpUntil;

using lreset::testing::windowsPath;

// Starts a program as a separate process and owns its process and thread handles. A child still
// running at destruction is terminated with exit code 99, so a failing test does not leave it
// behind.
class Child {
  public:
    Child(const char* program, WORD show) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // STARTF_USESHOWWINDOW makes wShowWindow the launch show command the child receives, which
        // the LaunchShowCommand tests vary.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = show;
        // Quoted so that spaces in the path do not split the command line; windowsPath maps a
        // build path starting with '/' onto drive Z:.
        std::wstring commandLine = L"\"" + windowsPath(program) + L"\"";
        // If CreateProcessW fails, started_ stays false, and the destructor then touches no
        // handle.
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_) != FALSE;
    }
    ~Child() {
        if (started_) {
            // A zero timeout only tests whether the process has already ended; it never waits.
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 99);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    bool started() const { return started_; }

    // The child's top-level window of `windowClass`, or null.
    HWND window(const wchar_t* windowClass) const {
        // found starts null and stays null when no top-level window of the child has that class.
        Search search{process_.dwProcessId, windowClass, nullptr};
        EnumWindows(&Child::match, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    HWND waitForWindow(const wchar_t* windowClass, bool visible = true) const {
        HWND found = nullptr;
        // Keeps this thread's messages flowing while polling, for up to pumpUntil's default 20
        // seconds. On timeout, found holds the last lookup, which may be a window that is still
        // hidden.
        pumpUntil(nullptr, [&] {
            found = window(windowClass);
            return found != nullptr && (!visible || IsWindowVisible(found));
        });
        return found;
    }
    // The exit code, or -1 when the child is still running after a generous limit.
    long exitCode() const {
        // The same 20-second limit as waitForWindow; -1 cannot clash with exit code 0.
        if (!pumpUntil(nullptr, [&] {
                return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
            })) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<long>(code);
    }

  private:
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        HWND found;
    };
    // Only top-level windows are compared. Returning FALSE stops EnumWindows at the first window
    // of the right process and class.
    static BOOL CALLBACK match(HWND window, LPARAM context) {
        auto* search = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (owner == search->process && std::wstring(className) == search->windowClass) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// The main window, once it shows and its first paint has written the log.
HWND readyForm(const Child& child) {
    // Null when no visible TForm1 appears in time.
    const HWND form = child.waitForWindow(L"TForm1");
    if (form == nullptr) {
        return nullptr;
    }
    // The log is the Edit control inside the form's TCoolPanel.
    const HWND panel = FindWindowExW(form, nullptr, L"TCoolPanel", nullptr);
    const HWND memo = FindWindowExW(panel, nullptr, L"Edit", nullptr);
    // WM_GETTEXTLENGTH itself: GetWindowTextLength does not ask another process's window.
    pumpUntil(nullptr, [&] { return SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0) > 0; });
    return form;
}

// One way of ending the child: `end` gets the form and the child's TApplication window, the one
// that shows the taskbar button.
struct Ending {
    const char* name;
    void (*end)(HWND form, HWND application);
    friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

class ProcessEndingTest : public ::testing::TestWithParam<Ending> {};

TEST_P(ProcessEndingTest, EndsWithExitCodeZero) {
    Child child(LRESET_EXE, SW_SHOWNORMAL);
    ASSERT_TRUE(child.started());
    const HWND form = readyForm(child);
    ASSERT_NE(form, nullptr);
    // The TApplication window is looked up only now, once the form is ready.
    GetParam().end(form, child.window(L"TApplication"));
    EXPECT_EQ(child.exitCode(), 0);
}

// CloseBox and TaskbarClose post SC_CLOSE to the form and to the application window respectively.
// ExitButton clicks the button captioned EXIT. EndOfSession posts WM_ENDSESSION with TRUE.
INSTANTIATE_TEST_SUITE_P(
    Endings, ProcessEndingTest,
    ::testing::Values(
        Ending{"CloseBox", [](HWND form, HWND) { PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        Ending{"ExitButton",
               [](HWND form, HWND) {
                   const HWND panel = FindWindowExW(form, nullptr, L"TCoolPanel", nullptr);
                   // The EXIT button is found by its class and caption inside the panel.
                   PostMessageW(FindWindowExW(panel, nullptr, L"Button", L"EXIT"), BM_CLICK, 0, 0);
               }},
        Ending{
            "TaskbarClose",
            [](HWND, HWND application) { PostMessageW(application, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        Ending{"EndOfSession",
               [](HWND, HWND application) { PostMessageW(application, WM_ENDSESSION, TRUE, 0); }}),
    [](const ::testing::TestParamInfo<Ending>& param) { return param.param.name; });

// Runs the same start-up from a program whose resources lack the wallpaper, which must fail before
// the form exists.
TEST(ProcessStartupFailure, ShowsOneBoxNoWindowAndEndsWithExitCodeZero) {
    Child child(LRESET_WITHOUT_WALLPAPER_EXE, SW_SHOWNORMAL);
    ASSERT_TRUE(child.started());
    // #32770 is the message box's dialog class.
    const HWND box = child.waitForWindow(L"#32770");
    ASSERT_NE(box, nullptr);
    wchar_t caption[64] = {};
    GetWindowTextW(box, caption, 64);
    EXPECT_STREQ(caption, L"lreset");
    EXPECT_EQ(child.window(L"TForm1"), nullptr) << "the window is never built";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // No second box follows the first.
    pumpUntil(nullptr, [&] {
        const HWND next = child.window(L"#32770");
        return next == nullptr || next != box;
    });
    const HWND next = child.window(L"#32770");
    EXPECT_TRUE(next == nullptr || next == box);
    EXPECT_EQ(child.exitCode(), 0);
}

// Compares twice the window's centre with the screen size, allowing one pixel for odd sizes. For
// example, left 333 and right 690 on a 1024-wide screen give dx = -1, which still counts as
// centred.
bool centred(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int dx = (frame.left + frame.right) - GetSystemMetrics(SM_CXSCREEN);
    const int dy = (frame.top + frame.bottom) - GetSystemMetrics(SM_CYSCREEN);
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

// The client rectangle starts at (0, 0), so its right and bottom are the width and height.
SIZE clientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

TEST(LaunchShowCommand, NormalShowsTheWindowCentredAtItsSize) {
    Child child(LRESET_EXE, SW_SHOWNORMAL);
    const HWND form = readyForm(child);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(IsZoomed(form));
    EXPECT_FALSE(IsIconic(form));
    // 357 × 210 is the client size the form has when shown normally.
    EXPECT_EQ(clientSize(form).cx, 357);
    EXPECT_EQ(clientSize(form).cy, 210);
    EXPECT_TRUE(centred(form));
    EXPECT_TRUE(IsWindowVisible(child.window(L"TApplication"))) << "the taskbar button";
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(LaunchShowCommand, MaximizedShowsTheWindowMaximised) {
    Child child(LRESET_EXE, SW_SHOWMAXIMIZED);
    const HWND form = readyForm(child);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsZoomed(form));
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.exitCode(), 0);
}

// Minimised with no activation: only the application window is iconic and the form stays hidden.
// SC_RESTORE sent to the application window must then bring the form up at its normal size.
TEST(LaunchShowCommand, MinimisedShowsOnlyTheButtonAndRestoresToNormal) {
    Child child(LRESET_EXE, SW_SHOWMINNOACTIVE);
    const HWND application = child.waitForWindow(L"TApplication");
    ASSERT_NE(application, nullptr);
    EXPECT_TRUE(pumpUntil(nullptr, [&] { return IsIconic(application) != FALSE; }));
    const HWND form = child.window(L"TForm1");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(IsWindowVisible(form));

    PostMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_EQ(readyForm(child), form);
    EXPECT_FALSE(IsZoomed(form));
    EXPECT_FALSE(IsIconic(form));
    EXPECT_EQ(clientSize(form).cx, 357);
    EXPECT_EQ(clientSize(form).cy, 210);
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
