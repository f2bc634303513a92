// SPDX-License-Identifier: MIT
// The failure display as the user sees it: the real message box, caught as it opens and read
// back (caption, text, icon, buttons, owner), for failures that leave a window procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Exception.h"
#include "TApplication.h"

namespace {

// What the hook read from one box at activation. otherWindowEnabled samples otherWindow while the
// box is up, so the test can tell whether the box disabled the application's other windows.
struct SeenBox {
    std::wstring caption;
    std::wstring text;
    bool stopIcon = false;
    std::vector<int> buttons;
    HWND owner = nullptr;
    bool otherWindowEnabled = true;
};

// Globals, because a CBT hook procedure gets no context pointer. While seenBoxes is null the hook
// neither records nor answers any box.
std::vector<SeenBox>* seenBoxes = nullptr;
HWND otherWindow = nullptr;

// Sorts each child of the box by class. Every Button adds its control ID, a Static in icon style
// sets stopIcon, and any other Static with text sets the text, the last one read winning. It
// returns TRUE so that enumeration goes on through all children.
BOOL CALLBACK readChild(HWND child, LPARAM context) {
    auto* box = reinterpret_cast<SeenBox*>(context);
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    const std::wstring kind(className);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    if (kind == L"Button") {
        box->buttons.push_back(GetDlgCtrlID(child));
    } else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        // Compares handles, so the test holds only if the box shows the same shared system icon
        // handle that LoadIconW returns for a null instance.
        box->stopIcon = icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_HAND
    } else if (kind == L"Static") {
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        // An empty label is skipped so that it cannot overwrite the message text read from another
        // Static.
        if (text[0] != L'\0') {
            box->text = text;
        }
    }
    return TRUE;
}

// Reads every message box of this thread as it is activated, then answers it with OK.
LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    // HCBT_ACTIVATE comes with the window being activated in wParam, so the box is read before
    // anyone could act on it.
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        // #32770 is the dialog class message boxes use; other windows of the thread, such as
        // otherWindow, are skipped.
        if (std::wstring(className) == L"#32770" && seenBoxes != nullptr) {
            SeenBox seen;
            wchar_t caption[256] = {};
            GetWindowTextW(box, caption, 256);
            seen.caption = caption;
            seen.owner = GetWindow(box, GW_OWNER);
            seen.otherWindowEnabled = IsWindowEnabled(otherWindow) != FALSE;
            EnumChildWindows(box, &readChild, reinterpret_cast<LPARAM>(&seen));
            seenBoxes->push_back(seen);
            // Posted, not sent: the box's own modal loop picks the message up and closes the box
            // with OK, which lets runHandler return to the test.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    // Every notification is passed on, so the hook observes without changing activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// `message` is what the handler throws, `shown` the exact text the box must carry.
struct FailureCase {
    const char* name;
    std::string message;
    std::wstring shown;
    friend void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }
};

class FailureDisplayTest : public ::testing::TestWithParam<FailureCase> {
  protected:
    void SetUp() override {
        // The title set here is the caption the test expects on the box.
        application_.setTitle(L"lreset");
        // A visible window of the application's, which the box must disable while it is up.
        otherWindow = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50,
                                      50, nullptr, nullptr, nullptr, nullptr);
        // seenBoxes is set before the hook goes in, so the first box is already recorded. The hook
        // covers only this thread's windows.
        seenBoxes = &boxes_;
        hook_ = SetWindowsHookExW(WH_CBT, &watchBoxes, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook_, nullptr);
    }
    // Unhooks before clearing seenBoxes, the reverse of SetUp, so no activation arrives between
    // the two steps.
    void TearDown() override {
        UnhookWindowsHookEx(hook_);
        seenBoxes = nullptr;
        DestroyWindow(otherWindow);
    }

    TApplication application_{GetModuleHandleW(nullptr)};
    std::vector<SeenBox> boxes_;
    HHOOK hook_ = nullptr;
};

TEST_P(FailureDisplayTest, AFailureLeavingAHandlerIsShownUnderTheTitleWithAStopIconAndOk) {
    // runHandler must catch the exception and show the box modally. The hook answers it, so
    // without a box this call returns with nothing recorded, and the size check fails.
    TApplication::runHandler([] { throw lreset::Exception(GetParam().message); });
    ASSERT_EQ(boxes_.size(), 1u);
    const SeenBox& box = boxes_.front();
    EXPECT_EQ(box.caption, L"lreset");
    EXPECT_EQ(box.text, GetParam().shown);
    EXPECT_TRUE(box.stopIcon);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(box.owner, application_.Handle());
    EXPECT_FALSE(box.otherWindowEnabled) << "the box is modal to the whole application";
    // Checked after runHandler returned, once the box has closed.
    EXPECT_TRUE(IsWindowEnabled(otherWindow)) << "and gives the windows back when it closes";
}

// As the cases show, a full stop is added unless the text ends in '.', '!' or ')'. So "Why?"
// becomes "Why?." while "Done." and "Stop!" stay as they are, and an empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    TextRule, FailureDisplayTest,
    ::testing::Values(FailureCase{"EndsInALetter", "Cannot create key \\Software\\Lyrano\\Lyro",
                                  L"Cannot create key \\Software\\Lyrano\\Lyro."},
                      FailureCase{"EndsInAnAccent", "Accès refusé", L"Accès refusé."},
                      FailureCase{"EndsInADigit", "Error 5", L"Error 5."},
                      FailureCase{"EndsInAQuestionMark", "Why?", L"Why?."},
                      FailureCase{"EndsInAFullStop", "Done.", L"Done."},
                      FailureCase{"EndsInAnExclamationMark", "Stop!", L"Stop!"},
                      FailureCase{"EndsInAParenthesis", "Failed (5)", L"Failed (5)"},
                      FailureCase{"Empty", "", L""}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// The hook is installed as in the fixture, so any box an EAbort opened would be recorded and make
// the list non-empty.
TEST(FailureDisplaySilence, AnEAbortShowsNothing) {
    TApplication application(GetModuleHandleW(nullptr));
    std::vector<SeenBox> boxes;
    seenBoxes = &boxes;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, &watchBoxes, nullptr, GetCurrentThreadId());
    TApplication::runHandler([] { throw lreset::EAbort("Operation aborted"); });
    UnhookWindowsHookEx(hook);
    seenBoxes = nullptr;
    EXPECT_TRUE(boxes.empty());
}

// Before setTitle, the title is expected to be the test program's own name. Afterwards, the
// application window's text must follow the new title too.
TEST(ApplicationTitle, DefaultsToTheProgramsNameThenTakesTheOneSet) {
    TApplication application(GetModuleHandleW(nullptr));
    EXPECT_EQ(application.Title(), L"win32_shell_tests");
    application.setTitle(L"lreset");
    EXPECT_EQ(application.Title(), L"lreset");
    wchar_t text[64] = {};
    GetWindowTextW(application.Handle(), text, 64);
    EXPECT_STREQ(text, L"lreset");
}

}  // namespace
