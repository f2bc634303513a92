// SPDX-License-Identifier: MIT
// The main window as a person meets it, on the real registry: the first paint's line, About,
// REINIT through the prompt, a restricted key, the keyboard, and what is on screen.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ExpectedLog.h"
#include "HiveProbe.h"
#include "Lreset.h"
#include "MessagePump.h"
#include "ResetProcedure.h"
#include "TApplication.h"
#include "Win32Hive.h"
#include "WindowPixels.h"
#include "WindowSwitch.h"

namespace lreset {
namespace {

using testing::forgetLyrano;
using testing::pumpMessages;
using testing::pumpUntil;
using Lines = std::vector<std::string>;

constexpr const char* kLyro = "\\Software\\Lyrano\\Lyro";

const Lines kAbout = {"Version 1.0", "Reinit the Lyrano registries in case of problems",
                      "Reinitialise les registres de Lyrano en cas de problemes"};
const Lines kLyroDefaults = {"Top=dword:0",      "Left=dword:0",     "Width=dword:559",
                             "Height=dword:364", "pTop=dword:0",     "pLeft=dword:0",
                             "pWidth=dword:760", "pHeight=dword:515"};

struct ScriptedPrompt : Prompt {
    int ask(std::string_view text, std::string_view caption, std::uint32_t flags) override {
        asked.emplace_back(text);
        asked.emplace_back(caption);
        askedFlags = flags;
        return answer;
    }
    int answer = kIdCancel;
    Lines asked;
    std::uint32_t askedFlags = 0;
};

Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// 0x00RRGGBB, as the captured pixels are.
std::uint32_t rgbOf(COLORREF color) {
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

// How much ink `text` takes drawn black on white in `font`: every pixel's darkness, summed in
// whole pixels.
int inkOf(HFONT font, const std::wstring& text) {
    constexpr int kWidth = 160;
    constexpr int kHeight = 40;
    const HDC context = CreateCompatibleDC(nullptr);
    BITMAPINFO info = lreset::testing::topDownBitmap(kWidth, kHeight);
    void* bits = nullptr;
    const HBITMAP image = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldImage = SelectObject(context, image);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ oldFont = SelectObject(context, font);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(0, 0, 0));
    TextOutW(context, 8, 8, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    int darkness = 0;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        darkness += 255 - static_cast<int>(pixels[i] & 0xFFu);
    }
    SelectObject(context, oldFont);
    SelectObject(context, oldImage);
    DeleteObject(image);
    DeleteDC(context);
    return darkness / 255;
}

// The tooltip that `owner` owns, looked for among the thread's windows.
struct TooltipSearch {
    HWND owner;
    HWND found = nullptr;
};

// A window enumeration callback: __stdcall (CALLBACK) on 32-bit Windows, which no lambda is.
BOOL CALLBACK findTooltip(HWND candidate, LPARAM context) {
    auto* search = reinterpret_cast<TooltipSearch*>(context);
    wchar_t name[64] = {};
    GetClassNameW(candidate, name, 64);
    if (std::wstring(name) == TOOLTIPS_CLASSW && GetWindow(candidate, GW_OWNER) == search->owner) {
        search->found = candidate;
        return FALSE;
    }
    return TRUE;
}

class Win32WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        forgetLyrano();
        application_ = std::make_unique<TApplication>(GetModuleHandleW(nullptr));
        application_->Initialize();
        application_->setTitle(L"lreset");
    }
    void TearDown() override {
        application_.reset();
        forgetLyrano();
    }

    // Builds the window and shows it as Run does, then lets it paint.
    TForm1& open() {
        application_->CreateForm(Form1, hive_, &prompt_);
        ShowWindow(application_->Handle(), SW_SHOWNOACTIVATE);
        ShowWindow(Form1->Handle(), SW_SHOWNORMAL);
        UpdateWindow(Form1->Handle());
        EXPECT_TRUE(pumpUntil(form(), [] { return Form1->Cool->lineCount() > 0; }))
            << "the first paint wrote nothing";
        pumpMessages(form());
        return *Form1;
    }
    HWND form() const { return Form1 != nullptr ? Form1->Handle() : nullptr; }

    // The memo's text as WM_GETTEXT gives it, one entry per CR LF ended line.
    Lines lines() const {
        wchar_t buffer[8192] = {};
        SendMessageW(Form1->Cool->Handle(), WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer));
        Lines result;
        std::wstring text(buffer);
        for (std::size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos;
             start = end + 2) {
            result.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start),
                                text.begin() + static_cast<std::ptrdiff_t>(end));
        }
        return result;
    }

    void click(const TCoolBtn& button) {
        SendMessageW(button.Handle(), BM_CLICK, 0, 0);
        pumpMessages(form());
    }

    // A key as the keyboard gives it, through the application's loop: to the focused window,
    // or, with no window focused, as a system key to the active window (which is what Windows
    // and Wine do). With `shifted`, Shift is held meanwhile.
    void press(WPARAM key, bool shifted = false) {
        HWND target = GetFocus();
        UINT down = WM_KEYDOWN;
        UINT up = WM_KEYUP;
        if (target == nullptr) {
            target = GetActiveWindow();
            down = WM_SYSKEYDOWN;
            up = WM_SYSKEYUP;
        }
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE shift = keys[VK_SHIFT];
        keys[VK_SHIFT] = shifted ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(target, down, key, 1);
        PostMessageW(target, up, key, static_cast<LPARAM>(0xC0000001u));
        pumpMessages(form());
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift;
        SetKeyboardState(keys);
    }

    Win32Hive hive_;
    testing::HiveProbe probe_{hive_};
    ScriptedPrompt prompt_;
    std::unique_ptr<TApplication> application_;
};

TEST_F(Win32WindowTest, TheWindowIsAToolWindowWithItsCaptionAndClientSize) {
    const HWND window = open().Handle();
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    EXPECT_STREQ(caption, L"Reinit Lyrano");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 357);
    EXPECT_EQ(client.bottom, 210);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(GetWindow(window, GW_OWNER), application_->Handle());
}

TEST_F(Win32WindowTest, TheFirstPaintWritesOneLineAndRepaintsAddNone) {
    const HWND window = open().Handle();
    EXPECT_EQ(lines(), Lines{"Database found"});
    EXPECT_TRUE(probe_.exists(kLyro));
    for (int i = 0; i < 3; ++i) {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pumpMessages(window);
    }
    application_->Minimize();
    pumpMessages(window);
    application_->Restore();
    pumpMessages(window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(lines(), Lines{"Database found"});
}

// The hints are made once the window is up: a tooltip owned by the form, with one tool per
// button, shown after 500 ms for 2500 ms.
TEST_F(Win32WindowTest, EachButtonHasItsHintOnceTheWindowIsUp) {
    const HWND window = open().Handle();
    TooltipSearch search{window};
    EnumThreadWindows(GetCurrentThreadId(), &findTooltip, reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.found, nullptr) << "no tooltip owned by the form";
    EXPECT_EQ(SendMessageW(search.found, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(search.found, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageW(search.found, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
}

TEST_F(Win32WindowTest, AboutTwiceGivesSevenLines) {
    TForm1& window = open();
    click(*window.CoolBtn1);
    click(*window.CoolBtn1);
    Lines expected = {"Database found"};
    expected.insert(expected.end(), kAbout.begin(), kAbout.end());
    expected.insert(expected.end(), kAbout.begin(), kAbout.end());
    EXPECT_EQ(lines(), expected);
}

TEST_F(Win32WindowTest, ReinitAnsweredCancelChangesNothing) {
    probe_.setDword(kLyro, "Extra", 7);
    TForm1& window = open();
    prompt_.answer = kIdCancel;
    click(*window.Reinit);
    EXPECT_EQ(prompt_.asked,
              (Lines{std::string(kResetWarningText), std::string(kResetWarningCaption)}));
    EXPECT_EQ(prompt_.askedFlags, kResetWarningFlags);
    EXPECT_EQ(lines(), Lines{"Database found"});
    EXPECT_EQ(probe_.values(kLyro), Lines{"Extra=dword:7"});
}

TEST_F(Win32WindowTest, ReinitAnsweredOkResetsTheRegistryAndLogsEachStage) {
    probe_.setDword(kLyro, "Extra", 7);
    TForm1& window = open();
    prompt_.answer = kIdOk;
    click(*window.Reinit);
    Lines expected = {"Database found"};
    const Lines run = testing::expectedLog();
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(lines(), expected);
    // Wine's registry lists values by name.
    EXPECT_EQ(sorted(probe_.values(kLyro)), sorted(kLyroDefaults));
}

TEST_F(Win32WindowTest, TabVisitsReinitExitMemoAboutAndEnterPressesTheFocusedButton) {
    TForm1& window = open();
    ASSERT_EQ(GetFocus(), window.Reinit->Handle());
    const HWND order[] = {window.CoolBtn2->Handle(), window.Cool->Handle(),
                          window.CoolBtn1->Handle(), window.Reinit->Handle()};
    for (const HWND expected : order) {
        press(VK_TAB);
        EXPECT_EQ(GetFocus(), expected);
    }
    press(VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_TRUE(prompt_.asked.empty());
    press(VK_RETURN);
    EXPECT_EQ(prompt_.asked.size(), 2u) << "Enter on REINIT asks the warning";
}

// The presence check turns off REINIT, which had the focus: the form itself takes it, so the
// keyboard works at once. Return presses nothing, and Tab and Shift+Tab move on from REINIT's
// place in the tab order (REINIT, EXIT, the log, About), skipping REINIT.
struct TabCase {
    const char* name;
    bool backward;
    std::vector<int> order;  // control identifiers, as the focus visits them
};

void PrintTo(const TabCase& tested, std::ostream* out) {
    *out << tested.name;
}

class Win32WindowKeyboardTest : public Win32WindowTest,
                                public ::testing::WithParamInterface<TabCase> {};

TEST_P(Win32WindowKeyboardTest, ARestrictedLyroDisablesReinitAndTheFormKeepsTheKeyboard) {
    probe_.create(kLyro);
    probe_.setRights(kLyro, kKeyRead);
    TForm1& window = open();
    EXPECT_EQ(lines(), Lines{"Database not found"});
    EXPECT_FALSE(IsWindowEnabled(window.Reinit->Handle()));
    EXPECT_EQ(GetFocus(), window.Handle());
    press(VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_TRUE(prompt_.asked.empty());

    for (const int id : GetParam().order) {
        press(VK_TAB, GetParam().backward);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    probe_.setRights(kLyro, kKeyAllAccess);
}

INSTANTIATE_TEST_SUITE_P(FromReinitsPlace, Win32WindowKeyboardTest,
                         ::testing::Values(TabCase{"Tab",
                                                   false,
                                                   {TForm1::kCoolBtn2Id, TForm1::kCoolId,
                                                    TForm1::kCoolBtn1Id, TForm1::kCoolBtn2Id}},
                                           TabCase{"ShiftTab",
                                                   true,
                                                   {TForm1::kCoolBtn1Id, TForm1::kCoolId,
                                                    TForm1::kCoolBtn2Id, TForm1::kCoolBtn1Id}}),
                         [](const ::testing::TestParamInfo<TabCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Tabbing into the log leaves its caret and selection as they were: nothing selects all of it,
// as a dialog would for an edit box.
TEST_F(Win32WindowTest, TabIntoTheLogKeepsItsCaretAndSelection) {
    TForm1& window = open();
    click(*window.CoolBtn1);
    const HWND log = window.Cool->Handle();
    struct Case {
        const char* name;
        const TCoolBtn& from;
        bool backward;
        DWORD start;
        DWORD end;
    };
    const Case cases[] = {{"Tab from EXIT, a caret", *window.CoolBtn2, false, 5, 5},
                          {"Shift+Tab from About, a selection", *window.CoolBtn1, true, 3, 9}};
    for (const Case& tested : cases) {
        SCOPED_TRACE(tested.name);
        SendMessageW(log, EM_SETSEL, tested.start, static_cast<LPARAM>(tested.end));
        SetFocus(tested.from.Handle());
        pumpMessages(form());
        press(VK_TAB, tested.backward);
        ASSERT_EQ(GetFocus(), log);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(log, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, tested.start);
        EXPECT_EQ(end, tested.end);
    }
}

// Any control turned off while it has the focus hands it to the form, and Tab and Shift+Tab
// move on from that control's place: from EXIT, on to the log or back to REINIT.
TEST_F(Win32WindowTest, AControlTurnedOffWithTheFocusKeepsItsPlaceInTheTabOrder) {
    TForm1& window = open();
    WindowSwitch exitSwitch(*window.CoolBtn2);
    for (const auto& [backward, expected] :
         {std::pair{false, TForm1::kCoolId}, std::pair{true, TForm1::kReinitId}}) {
        SCOPED_TRACE(backward ? "Shift+Tab" : "Tab");
        SetFocus(window.CoolBtn2->Handle());
        exitSwitch.setEnabled(false);
        EXPECT_EQ(GetFocus(), window.Handle());
        press(VK_TAB, backward);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), expected);
        exitSwitch.setEnabled(true);
    }
}

// Wherever the window runs its captions are bold and slanted: where MS Sans Serif cannot slant
// (Wine's own face), another face stands in, drawn with more ink than its regular weight, and
// each caption still fits inside its button's edge with its shadow and the pressed shift.
TEST_F(Win32WindowTest, EachCaptionIsBoldItalicAndFitsItsButton) {
    TForm1& window = open();
    const HDC context = GetDC(window.Handle());
    for (const TCoolBtn* button :
         {window.Reinit.get(), window.CoolBtn1.get(), window.CoolBtn2.get()}) {
        const std::wstring caption = button->Caption();
        const auto font = reinterpret_cast<HFONT>(SendMessageW(button->Handle(), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << caption;
        const HGDIOBJ old = SelectObject(context, font);
        TEXTMETRICW metrics{};
        wchar_t face[LF_FACESIZE] = {};
        SIZE extent{};
        EXPECT_TRUE(GetTextMetricsW(context, &metrics));
        GetTextFaceW(context, LF_FACESIZE, face);
        GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
        SelectObject(context, old);
        RECT bounds{};
        GetClientRect(button->Handle(), &bounds);
        EXPECT_GE(metrics.tmWeight, FW_BOLD) << caption << " in " << face;
        // Drawn bold too: a synthesised bold italic can be reported bold and drawn thin.
        LOGFONTW regular{};
        GetObjectW(font, sizeof regular, &regular);
        regular.lfWeight = FW_NORMAL;
        const HFONT regularFont = CreateFontIndirectW(&regular);
        const int boldInk = inkOf(font, caption);
        const int regularInk = inkOf(regularFont, caption);
        DeleteObject(regularFont);
        EXPECT_GT(boldInk * 100, regularInk * 125)
            << caption << " in " << face << ": " << boldInk << " against " << regularInk;
        EXPECT_NE(int{metrics.tmItalic}, 0) << caption << " in " << face;
        EXPECT_LE(extent.cx + metrics.tmOverhang + 2, bounds.right - 4)
            << caption << " in " << face;
        EXPECT_LE(metrics.tmHeight + 2, bounds.bottom - 4) << caption << " in " << face;
    }
    ReleaseDC(window.Handle(), context);
}

class Win32WindowPixelsTest : public Win32WindowTest {
  protected:
    // Lets the window reach the screen, then reads it back.
    testing::WindowPixels capture(const TForm1& window) {
        SetForegroundWindow(window.Handle());
        pumpMessages(window.Handle(), 300);
        return testing::WindowPixels(window.Handle());
    }
    static std::uint32_t wallpaperAt(const TForm1& window, int x, int y) {
        const Picture* wallpaper = window.CoolImages1->item(0);
        return wallpaper->pixel(x % wallpaper->Width(), y % wallpaper->Height()) & 0xFFFFFFu;
    }
};

TEST_F(Win32WindowPixelsTest, TheRightmostColumnsRepeatTheWallpapersFirstOnes) {
    const TForm1& window = open();
    const testing::WindowPixels shot = capture(window);
    int mismatches = 0;
    // Column 356 and rows 0 and 209 are the bevel.
    for (int y = 1; y < 209; ++y) {
        for (int x = 350; x < 356; ++x) {
            mismatches += shot.at(x, y) != wallpaperAt(window, x - 350, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(shot.at(356, 100), rgbOf(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(shot.at(0, 100), rgbOf(GetSysColor(COLOR_BTNHIGHLIGHT)));
}

TEST_F(Win32WindowPixelsTest, TheMemoShowsTheWallpaperLinedUp) {
    const TForm1& window = open();
    const testing::WindowPixels shot = capture(window);
    // Below the one line of text and left of the scroll bar, inside the sunken border.
    int mismatches = 0;
    for (int y = 110; y < 190; ++y) {
        for (int x = 116; x < 320; ++x) {
            mismatches += shot.at(x, y) != wallpaperAt(window, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Win32WindowPixelsTest, TheAboutFaceRunsFromButtonFaceToButtonShadow) {
    const TForm1& window = open();
    const testing::WindowPixels shot = capture(window);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // About is at (16, 136), 75 x 25: row 139 is inside its edge and above its caption.
    const int left = 16;
    for (const int x : {3, 20, 40, 60, 71}) {
        int band = 0;
        while ((band + 1) * 75 / TCoolBtn::kGradientSteps <= x) {
            ++band;
        }
        EXPECT_EQ(shot.at(left + x, 139), rgbOf(TCoolBtn::gradientColor(face, shadow, band)))
            << "at x = " << x;
    }
}

TEST_F(Win32WindowPixelsTest, TheFrameMarksTheActiveButtonAndMovesWithTheFocus) {
    TForm1& window = open();
    const std::uint32_t frame = rgbOf(GetSysColor(COLOR_WINDOWFRAME));
    // The left edge of REINIT (16, 64, 75 x 57) and of About (16, 136, 75 x 25), halfway down.
    testing::WindowPixels before = capture(window);
    EXPECT_EQ(before.at(16, 92), frame);
    EXPECT_NE(before.at(16, 148), frame);
    click(*window.CoolBtn1);
    testing::WindowPixels after = capture(window);
    EXPECT_NE(after.at(16, 92), frame);
    EXPECT_EQ(after.at(16, 148), frame);
}

// With REINIT turned off by the presence check no control has the focus, so no button is
// framed: not the disabled REINIT, which had it, nor About or EXIT; nor once another window
// is active, when the frame would mark the button that had the focus.
TEST_F(Win32WindowPixelsTest, NoButtonIsFramedWhileNoneHasTheFocus) {
    probe_.create(kLyro);
    probe_.setRights(kLyro, kKeyRead);
    const TForm1& window = open();
    const std::uint32_t frame = rgbOf(GetSysColor(COLOR_WINDOWFRAME));
    const testing::WindowPixels active = capture(window);
    // Another window of the program takes the activation, away from the form.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    pumpMessages(window.Handle(), 300);
    EXPECT_NE(GetActiveWindow(), window.Handle());
    RedrawWindow(window.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages(window.Handle(), 300);
    const testing::WindowPixels inactive(window.Handle());
    DestroyWindow(other);
    // The left edges of REINIT, About and EXIT, halfway down.
    for (const int y : {92, 148, 180}) {
        EXPECT_NE(active.at(16, y), frame) << "active, at y = " << y;
        EXPECT_NE(inactive.at(16, y), frame) << "inactive, at y = " << y;
    }
    probe_.setRights(kLyro, kKeyAllAccess);
}

TEST_F(Win32WindowPixelsTest, TheLogosTransparentPixelsShowTheWallpaper) {
    const TForm1& window = open();
    const testing::WindowPixels shot = capture(window);
    const Picture& logo = window.Image1->picture();
    int transparent = 0;
    int mismatches = 0;
    for (int y = 0; y < logo.Height(); ++y) {
        for (int x = 0; x < logo.Width(); ++x) {
            if ((logo.pixel(x, y) >> 24) != 0) {
                continue;
            }
            ++transparent;
            const int px = window.Image1->Left() + x;
            const int py = window.Image1->Top() + y;
            mismatches += shot.at(px, py) != wallpaperAt(window, px, py) ? 1 : 0;
        }
    }
    EXPECT_GT(transparent, 1000) << "the logo has a transparent background";
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace lreset
