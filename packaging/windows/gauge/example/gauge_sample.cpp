// SPDX-License-Identifier: MIT
// The gauge in a dialog: the template names the window class "TControlleur", the trackbar moves
// its Position through TCM_SETPOSITION. With --check the program waits (30 s at most) for the
// trackbar to be moved from the keyboard, reads the gauge back from the screen, and exits 0
// when the knob followed, 1 otherwise.
#include "gauge_sample.h"
#include "Controlleur.h"
#include "ControlleurClass.h"

#include <commctrl.h>

#include <cstring>

namespace {

bool checking = false;
int result = 1;

int moveKnob(HWND dialog) {
    const auto position =
        static_cast<int>(SendDlgItemMessageW(dialog, IDC_TRACK, TBM_GETPOS, 0, 0));
    SendDlgItemMessageW(dialog, IDC_GAUGE, TCM_SETPOSITION, static_cast<WPARAM>(position), 0);
    return position;
}

// The knob at `position` of 0..100 has its centre column at K + 4 = (W - 8) * position / 100 + 4,
// in ColorPen.
bool knobFollowed(HWND dialog, int position) {
    HWND gauge = GetDlgItem(dialog, IDC_GAUGE);
    RECT client{};
    GetClientRect(gauge, &client);
    const int centre = (client.right - 8) * position / 100 + 4;
    HDC dc = GetDC(gauge);
    const COLORREF knob = GetPixel(dc, centre, client.bottom / 2 - 1);
    const COLORREF frame = GetPixel(dc, 0, client.bottom / 2);
    ReleaseDC(gauge, dc);
    return knob == RGB(255, 160, 0) && frame == RGB(0, 0, 0);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageW(dialog, IDC_GAUGE, TCM_SETCOLORLEFT, RGB(30, 90, 200), 0);
            SendDlgItemMessageW(dialog, IDC_GAUGE, TCM_SETCOLORRIGHT, RGB(200, 30, 60), 0);
            SendDlgItemMessageW(dialog, IDC_GAUGE, TCM_SETCOLORPEN, RGB(255, 160, 0), 0);
            SendDlgItemMessageW(dialog, IDC_TRACK, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
            SendDlgItemMessageW(dialog, IDC_TRACK, TBM_SETPOS, TRUE, 50);
            if (checking) {
                SetTimer(dialog, 1, 30000, nullptr);
            }
            return TRUE;
        case WM_HSCROLL: {
            const int position = moveKnob(dialog);
            if (checking && position != 50) {
                result = knobFollowed(dialog, position) ? 0 : 1;
                EndDialog(dialog, 0);
            }
            return TRUE;
        }
        case WM_TIMER:  // no key came
            KillTimer(dialog, 1);
            EndDialog(dialog, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                result = 0;
                EndDialog(dialog, 0);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    checking = std::strcmp(commandLine, "--check") == 0;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    lreset::Register();  // or LresetGaugeRegister() from C
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SAMPLE), nullptr, DialogProc, 0);
    return result;
}
