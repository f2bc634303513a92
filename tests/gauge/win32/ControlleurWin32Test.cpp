// SPDX-License-Identifier: MIT
// The Windows gauge: the pixel cases both builds share, drawn through PaintTo into a memory
// bitmap; the screen against PaintTo; the setters' rules and failures; the control made from a
// dialog template and driven by its messages.
#include "Controlleur.h"
#include "ControlleurClass.h"
#include "Exception.h"
#include "PixelCases.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using lreset::TControlleur;
using lreset::TGradientOrient;
using lreset::TRect;
using lreset::testing::topDownBitmap;
using lreset::testing::WindowPixels;

// The RGB the shadow colour is drawn in here, as a picture holds it (0x00RRGGBB).
std::uint32_t shadowPixel() {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    return std::uint32_t{GetRValue(shadow)} << 16 | std::uint32_t{GetGValue(shadow)} << 8 |
           GetBValue(shadow);
}

// A memory bitmap of `width` x `height` filled with `ground`, with a DC to draw on it.
class MemoryPicture {
  public:
    MemoryPicture(int width, int height, std::uint32_t ground) : width_(width), height_(height) {
        const BITMAPINFO info = topDownBitmap(width, height);
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        auto* pixels = static_cast<std::uint32_t*>(bits_);
        std::fill(pixels, pixels + width * height, ground);
    }
    ~MemoryPicture() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    HDC dc() const { return dc_; }
    std::vector<std::uint32_t> pixels() const {
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits_);
        std::vector<std::uint32_t> result;
        for (int i = 0; i < width_ * height_; ++i) {
            result.push_back(pixels[i] & 0xFFFFFFu);
        }
        return result;
    }
    std::uint32_t at(int x, int y) const {
        GdiFlush();
        return static_cast<const std::uint32_t*>(bits_)[y * width_ + x] & 0xFFFFFFu;
    }

  private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

// A top-level window to hold gauges, hidden unless shown.
class Form {
  public:
    Form() {
        window_ = CreateWindowExW(0, L"STATIC", L"Formulaire", WS_OVERLAPPEDWINDOW, 40, 40, 300,
                                  160, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~Form() { DestroyWindow(window_); }
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    HWND handle() const { return window_; }

  private:
    HWND window_ = nullptr;
};

void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Paints a white ground, then one FillGradient call.
class GradientProbe : public TControlleur {
  public:
    GradientProbe(HWND owner, TRect rect, TColor start, TColor end, TGradientOrient orient)
        : TControlleur(owner), rect_(rect), start_(start), end_(end), orient_(orient) {
        SetBounds(0, 0, 12, 12);
    }

  protected:
    void Paint() override {
        Canvas().SetBrushColor(clWhite);
        Canvas().FillRect({0, 0, Width(), Height()});
        FillGradient(rect_, start_, end_, orient_);
    }

  private:
    TRect rect_;
    TColor start_;
    TColor end_;
    TGradientOrient orient_;
};

TEST(ControlleurWin32, DrawsEverySharedPixelCase) {
    const auto cases = gauge_test::readPixelCases(LRESET_GAUGE_PIXELS);
    ASSERT_FALSE(cases.empty());
    Form form;
    for (const auto& pixelCase : cases) {
        SCOPED_TRACE(pixelCase.name);
        const int width = gauge_test::pictureWidth(pixelCase);
        const int height = gauge_test::pictureHeight(pixelCase);
        MemoryPicture picture(width, height, 0x123456);
        if (pixelCase.gradient) {
            const auto& r = pixelCase.rect;
            GradientProbe probe(form.handle(), {r[0], r[1], r[2], r[3]}, pixelCase.start,
                                pixelCase.end, static_cast<TGradientOrient>(pixelCase.orient));
            probe.PaintTo(picture.dc(), 0, 0);
        } else {
            TControlleur gauge(form.handle());
            gauge.SetBounds(0, 0, pixelCase.width, pixelCase.height);
            gauge_test::applyPixelCase(gauge, pixelCase);
            gauge.PaintTo(picture.dc(), 0, 0);
        }
        EXPECT_EQ(gauge_test::comparePixels(pixelCase, picture.pixels(), shadowPixel()), "");
    }
}

// PaintTo places the control at (x, y) of any DC and draws nothing outside its size.
TEST(ControlleurWin32, PaintToPlacesAndClips) {
    Form form;
    TControlleur gauge(form.handle());
    gauge.SetClColor(0x0000FF);
    MemoryPicture alone(40, 20, 0);
    gauge.PaintTo(alone.dc(), 0, 0);
    MemoryPicture placed(60, 40, 0x123456);
    gauge.PaintTo(placed.dc(), 7, 9);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 7 && x < 47 && y >= 9 && y < 29;
            ASSERT_EQ(placed.at(x, y), inside ? alone.at(x - 7, y - 9) : 0x123456u)
                << x << "," << y;
        }
    }
}

// What the screen shows is what PaintTo draws, and a setter that paints at once shows on the
// screen before any message is handled.
TEST(ControlleurWin32, ScreenAgreesWithPaintTo) {
    Form form;
    TControlleur gauge(form.handle());
    gauge.SetBounds(10, 10, 120, 16);
    gauge.SetClColor(0x0000FF);
    gauge.SetCrColor(0xFF0000);
    gauge.SetPnColor(0x00FF00);
    ShowWindow(form.handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(form.handle());
    pumpMessages();

    const auto screenMatches = [&] {
        MemoryPicture expected(120, 16, 0);
        gauge.PaintTo(expected.dc(), 0, 0);
        const WindowPixels screen(form.handle());
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 120; ++x) {
                if ((screen.at(10 + x, 10 + y) & 0xFFFFFFu) != expected.at(x, y)) {
                    return ::testing::AssertionFailure() << "differs at " << x << "," << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(screenMatches());
    gauge.setValue(95);
    EXPECT_TRUE(screenMatches());
    gauge.SetClColor(0x00FFFF);  // a refresh: drawn before any message is handled too
    EXPECT_TRUE(screenMatches());
}

// A hidden gauge with a parent draws at once on the parent's surface at its place, clipped to
// its bounds; a refresh draws nothing while it is hidden.
TEST(ControlleurWin32, HiddenGaugeDrawsOnTheParent) {
    Form form;
    TControlleur gauge(form.handle());
    gauge.SetBounds(30, 20, 40, 20);
    ShowWindow(gauge.Handle(), SW_HIDE);
    ShowWindow(form.handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(form.handle());
    pumpMessages();
    const std::uint32_t ground = WindowPixels(form.handle()).at(30, 20) & 0xFFFFFFu;

    gauge.SetCrColor(0x0000FF);
    EXPECT_EQ(WindowPixels(form.handle()).at(30, 20) & 0xFFFFFFu, ground);

    gauge.setValue(0);
    const WindowPixels screen(form.handle());
    EXPECT_EQ(screen.at(30, 30) & 0xFFFFFFu, 0u);                  // the frame's left line
    EXPECT_EQ(screen.at(30 + 39, 30) & 0xFFFFFFu, shadowPixel());  // its shadow line
    EXPECT_EQ(screen.at(30 + 40, 30) & 0xFFFFFFu, ground);         // nothing past the bounds
}

// Refused Min and Max keep the old value; the setters that paint at once fail without a parent
// window, after storing the value, and the others do not.
TEST(ControlleurWin32, SetterRulesAndFailures) {
    Form form;
    TControlleur placed(form.handle());
    placed.setMin(100);
    EXPECT_EQ(placed.Min(), 0);
    placed.setMax(0);
    EXPECT_EQ(placed.Max(), 100);
    placed.setMax(-5);
    EXPECT_EQ(placed.Max(), 100);

    TControlleur alone(nullptr);
    alone.SetName("Jauge1");
    alone.setMin(-7);
    alone.SetClColor(0x0000FF);
    EXPECT_EQ(alone.Min(), -7);
    try {
        alone.setValue(73);
        FAIL() << "setValue without a parent window did not fail";
    } catch (const lreset::EInvalidOperation& failure) {
        EXPECT_EQ(failure.Message(), "Le contrôle 'Jauge1' n'a pas de fenêtre parente");
    }
    EXPECT_EQ(alone.Position(), 73);
    EXPECT_THROW(alone.setMax(500), lreset::EInvalidOperation);
    EXPECT_EQ(alone.Max(), 500);
    EXPECT_THROW(alone.setWidth(4), lreset::EInvalidOperation);
    EXPECT_EQ(alone.BorderWidth(), 4);
}

// A gauge from a dialog template: made by the dialog, driven by messages, drawn as the C++
// class draws the same state, and gone with the dialog.
TEST(ControlleurWin32, DialogTemplateNamesTheClass) {
    ASSERT_TRUE(LresetGaugeRegister());
    HWND dialog =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    HWND control = GetDlgItem(dialog, 1001);
    ASSERT_NE(control, nullptr);

    EXPECT_EQ(SendMessageW(control, TCM_SETPOSITION, static_cast<WPARAM>(-3), 0), TRUE);
    EXPECT_EQ(static_cast<int>(SendMessageW(control, TCM_GETPOSITION, 0, 0)), -3);
    SendMessageW(control, TCM_SETMIN, static_cast<WPARAM>(-20), 0);
    SendMessageW(control, TCM_SETMAX, 40, 0);
    SendMessageW(control, TCM_SETBORDERWIDTH, 2, 0);
    SendMessageW(control, TCM_SETCOLORLEFT, 0x336699, 0);
    SendMessageW(control, TCM_SETCOLORRIGHT, 0x80000000u | COLOR_HIGHLIGHT, 0);
    SendMessageW(control, TCM_SETCOLORPEN, 0x00FFFF, 0);
    EXPECT_EQ(static_cast<int>(SendMessageW(control, TCM_GETMIN, 0, 0)), -20);
    EXPECT_EQ(static_cast<int>(SendMessageW(control, TCM_GETMAX, 0, 0)), 40);
    EXPECT_EQ(static_cast<int>(SendMessageW(control, TCM_GETBORDERWIDTH, 0, 0)), 2);
    EXPECT_EQ(static_cast<TColor>(SendMessageW(control, TCM_GETCOLORRIGHT, 0, 0)),
              0x80000000u | COLOR_HIGHLIGHT);
    SendMessageW(control, TCM_SETMIN, 40, 0);  // refused: not below Max
    EXPECT_EQ(static_cast<int>(SendMessageW(control, TCM_GETMIN, 0, 0)), -20);

    RECT client{};
    GetClientRect(control, &client);
    ASSERT_GT(client.right, 0);
    MemoryPicture printed(client.right, client.bottom, 0);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT);

    Form form;
    TControlleur same(form.handle());
    same.SetBounds(0, 0, client.right, client.bottom);
    same.setMin(-20);
    same.setMax(40);
    same.setValue(-3);
    same.setWidth(2);
    same.SetClColor(0x336699);
    same.SetCrColor(0x80000000u | COLOR_HIGHLIGHT);
    same.SetPnColor(0x00FFFF);
    MemoryPicture expected(client.right, client.bottom, 0);
    same.PaintTo(expected.dc(), 0, 0);
    EXPECT_EQ(printed.pixels(), expected.pixels());

    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(control));
}

// A C++ gauge whose parent is destroyed first loses its window, not its state, and fails
// cleanly afterwards.
TEST(ControlleurWin32, OutlivesItsWindow) {
    auto form = std::make_unique<Form>();
    TControlleur gauge(form->handle());
    gauge.setValue(12);
    form.reset();
    EXPECT_EQ(gauge.Handle(), nullptr);
    EXPECT_THROW(gauge.setValue(13), lreset::EInvalidOperation);
    EXPECT_EQ(gauge.Position(), 13);
    gauge.SetClColor(0x0000FF);
}

}  // namespace
