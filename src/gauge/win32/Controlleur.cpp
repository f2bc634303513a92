// SPDX-License-Identifier: MIT
#include "Controlleur.h"

#include "Exception.h"

#include <cstdint>
#include <exception>

namespace lreset {
namespace {

// The object a constructor is making a window for: CreateWindowEx sends WM_NCCREATE on this
// thread before it returns, and the window procedure takes the object from here. A window made
// any other way finds it empty and makes an object of its own.
thread_local TControlleur* constructing = nullptr;

// The window's object, in the class's own extra bytes (GWLP_USERDATA stays the user's).
constexpr int kObjectSlot = 0;

TControlleur* ObjectOf(HWND window) {
    return reinterpret_cast<TControlleur*>(GetWindowLongPtrW(window, kObjectSlot));
}

// The module this code is linked into: the program for the static library, the DLL for the
// DLL. The class is registered in its name.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// A message's int argument: the low 32 bits, signed, however wide WPARAM is.
int IntOf(WPARAM wParam) {
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)));
}

}  // namespace

TControlleur::TControlleur(HWND owner) {
    Register();
    const DWORD style = owner != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP;
    constructing = this;
    HWND made = CreateWindowExW(0, TCONTROLLEUR_CLASS, L"", style, 0, 0, width_, height_, owner,
                                nullptr, ThisModule(), nullptr);
    constructing = nullptr;
    if (made == nullptr) {
        throw EInvalidOperation("The TControlleur window could not be made (Windows error " +
                                std::to_string(GetLastError()) + ")");
    }
}

TControlleur::TControlleur(HWND window, Adopted) : window_(window), ownedByWindow_(true) {
    RECT client{};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
}

TControlleur::~TControlleur() {
    if (window_ != nullptr && !ownedByWindow_) {
        HWND window = window_;
        SetWindowLongPtrW(window, kObjectSlot, 0);
        window_ = nullptr;
        DestroyWindow(window);
    }
}

void TControlleur::SetBounds(int left, int top, int width, int height) {
    width_ = width;
    height_ = height;
    if (window_ != nullptr) {
        SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TControlleur::setMin(int value) {
    state_.setMin(value);
    Refresh();
}

void TControlleur::setMax(int value) {
    state_.setMax(value);
    PaintAtOnce();
}

void TControlleur::setValue(int value) {
    state_.position = value;
    PaintAtOnce();
}

void TControlleur::setWidth(int value) {
    state_.borderWidth = value;
    PaintAtOnce();
}

void TControlleur::SetClColor(TColor value) {
    state_.colorLeft = value;
    Refresh();
}

void TControlleur::SetCrColor(TColor value) {
    state_.colorRight = value;
    Refresh();
}

void TControlleur::SetPnColor(TColor value) {
    state_.colorPen = value;
    Refresh();
}

void TControlleur::FillGradient(const TRect& rect, TColor startColor, TColor endColor,
                                TGradientOrient orient) {
    if (canvas_.IsBound()) {
        DrawGradient(canvas_, rect, startColor, endColor, orient, width_, height_);
        return;
    }
    HWND parent = ParentWindow();
    if (parent == nullptr) {
        RaiseNoParent();
    }
    HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    POINT at{0, 0};
    MapWindowPoints(window_, parent, &at, 1);
    SetViewportOrgEx(dc, at.x, at.y, nullptr);
    IntersectClipRect(dc, 0, 0, width_, height_);
    canvas_.Begin(dc);
    DrawGradient(canvas_, rect, startColor, endColor, orient, width_, height_);
    canvas_.End();
    ReleaseDC(parent, dc);
}

void TControlleur::Paint() {
    DrawGauge(canvas_, width_, height_, state_);
}

void TControlleur::PaintTo(HDC dc, int x, int y) {
    const int saved = SaveDC(dc);
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(dc, origin.x + x, origin.y + y, nullptr);
    IntersectClipRect(dc, 0, 0, width_, height_);
    canvas_.Begin(dc);
    try {
        Paint();
    } catch (...) {
        canvas_.End();
        RestoreDC(dc, saved);
        throw;
    }
    canvas_.End();
    RestoreDC(dc, saved);
}

HWND TControlleur::ParentWindow() const {
    if (window_ == nullptr) {
        return nullptr;
    }
    HWND parent = GetAncestor(window_, GA_PARENT);
    return parent == GetDesktopWindow() ? nullptr : parent;
}

void TControlleur::Refresh() {
    if (ParentWindow() != nullptr && IsWindowVisible(window_)) {
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

void TControlleur::PaintAtOnce() {
    HWND parent = ParentWindow();
    if (parent == nullptr) {
        RaiseNoParent();
    }
    // Shown, the control's own window is its place on the parent, less what covers it. Hidden,
    // it has no visible pixels of its own: the drawing goes on the parent's surface at the
    // control's place, and lasts until the parent repaints there.
    if (IsWindowVisible(window_)) {
        HDC dc = GetDC(window_);
        PaintTo(dc, 0, 0);
        ReleaseDC(window_, dc);
        return;
    }
    HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    POINT at{0, 0};
    MapWindowPoints(window_, parent, &at, 1);
    PaintTo(dc, at.x, at.y);
    ReleaseDC(parent, dc);
}

void TControlleur::RaiseNoParent() const {
    throw EInvalidOperation("Le contrôle '" + name_ + "' n'a pas de fenêtre parente");
}

LRESULT TControlleur::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A setter that cannot draw for want of a parent has kept its value; a C caller is told by
    // FALSE, as no exception may leave a window procedure.
    const auto set = [](auto&& apply) -> LRESULT {
        try {
            apply();
            return TRUE;
        } catch (const EInvalidOperation&) {
            return FALSE;
        }
    };
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted: nothing to erase first
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window_, &paint);
            PaintTo(dc, 0, 0);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintTo(reinterpret_cast<HDC>(wParam), 0, 0);
            return 0;
        case WM_SIZE:
            width_ = LOWORD(lParam);
            height_ = HIWORD(lParam);
            return 0;
        case TCM_GETMIN:
            return state_.min;
        case TCM_SETMIN:
            return set([&] { setMin(IntOf(wParam)); });
        case TCM_GETMAX:
            return state_.max;
        case TCM_SETMAX:
            return set([&] { setMax(IntOf(wParam)); });
        case TCM_GETPOSITION:
            return state_.position;
        case TCM_SETPOSITION:
            return set([&] { setValue(IntOf(wParam)); });
        case TCM_GETBORDERWIDTH:
            return state_.borderWidth;
        case TCM_SETBORDERWIDTH:
            return set([&] { setWidth(IntOf(wParam)); });
        case TCM_GETCOLORLEFT:
            return static_cast<LRESULT>(state_.colorLeft);
        case TCM_SETCOLORLEFT:
            return set([&] { SetClColor(static_cast<TColor>(wParam)); });
        case TCM_GETCOLORRIGHT:
            return static_cast<LRESULT>(state_.colorRight);
        case TCM_SETCOLORRIGHT:
            return set([&] { SetCrColor(static_cast<TColor>(wParam)); });
        case TCM_GETCOLORPEN:
            return static_cast<LRESULT>(state_.colorPen);
        case TCM_SETCOLORPEN:
            return set([&] { SetPnColor(static_cast<TColor>(wParam)); });
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

LRESULT CALLBACK TControlleur::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_NCCREATE) {
            TControlleur* object = constructing;
            constructing = nullptr;
            if (object != nullptr) {
                object->window_ = window;
            } else {
                object = new TControlleur(window, Adopted{});
            }
            SetWindowLongPtrW(window, kObjectSlot, reinterpret_cast<LONG_PTR>(object));
        }
        TControlleur* object = ObjectOf(window);
        if (object == nullptr) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, kObjectSlot, 0);
            object->window_ = nullptr;
            if (object->ownedByWindow_) {
                delete object;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return object->OnMessage(message, wParam, lParam);
    } catch (...) {
        // A subclass's Paint may fail; the window survives and the paint is dropped.
        if (message == WM_PAINT) {
            ValidateRect(window, nullptr);
        }
        return message == WM_NCCREATE ? FALSE : DefWindowProcW(window, message, wParam, lParam);
    }
}

void Register() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Global, so that a dialog template in any module of the process can name it; redrawn whole
    // on a resize, since every column depends on the width.
    windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &TControlleur::WindowProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = TCONTROLLEUR_CLASS;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw EComponentError("Enregistrement de composant incorrect");
    }
}

}  // namespace lreset
