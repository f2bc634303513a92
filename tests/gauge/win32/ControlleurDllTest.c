/* SPDX-License-Identifier: MIT */
/* The gauge as a C program sees it: lreset-gauge.dll and ControlleurClass.h, nothing of C++.
 * Registers the class, makes a gauge in a window, drives it by messages and reads back what
 * WM_PRINTCLIENT draws. Exits 0 when all holds, 1 naming the first check that failed. */
#include "ControlleurClass.h"

#include <stdio.h>

static int failed(const char* what) {
    fprintf(stderr, "ControlleurDllTest: %s\n", what);
    return 1;
}

int main(void) {
    HWND form, gauge;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    COLORREF frame, knob, shadow;
    if (!LresetGaugeRegister()) {
        return failed("LresetGaugeRegister returned FALSE");
    }
    form = CreateWindowExW(0, L"STATIC", L"Formulaire", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL,
                           NULL, GetModuleHandleW(NULL), NULL);
    gauge = CreateWindowExW(0, TCONTROLLEUR_CLASS, L"", WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, form,
                            NULL, GetModuleHandleW(NULL), NULL);
    if (form == NULL || gauge == NULL) {
        return failed("the windows could not be made");
    }
    if ((int)SendMessageW(gauge, TCM_GETPOSITION, 0, 0) != 50 ||
        (int)SendMessageW(gauge, TCM_GETMAX, 0, 0) != 100) {
        return failed("a new gauge does not start at Position 50, Max 100");
    }
    if (SendMessageW(gauge, TCM_SETPOSITION, 0, 0) != TRUE ||
        SendMessageW(gauge, TCM_SETCOLORPEN, RGB(0, 255, 0), 0) != TRUE) {
        return failed("a setter on a placed gauge returned FALSE");
    }

    dc = CreateCompatibleDC(NULL);
    bitmap = CreateBitmap(40, 20, 1, 32, NULL);
    old = SelectObject(dc, bitmap);
    SendMessageW(gauge, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
    frame = GetPixel(dc, 0, 10);
    knob = GetPixel(dc, 4, 8); /* Position 0: the knob fills columns 2 to 5 */
    shadow = GetPixel(dc, 39, 10);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (frame != RGB(0, 0, 0) || knob != RGB(0, 255, 0) || shadow != GetSysColor(COLOR_BTNSHADOW)) {
        return failed("WM_PRINTCLIENT did not draw the frame, the knob and the shadow line");
    }

    /* Without a parent window, a setter that draws at once keeps the value and says FALSE. */
    SetParent(gauge, NULL);
    if (SendMessageW(gauge, TCM_SETPOSITION, 30, 0) != FALSE ||
        (int)SendMessageW(gauge, TCM_GETPOSITION, 0, 0) != 30) {
        return failed("TCM_SETPOSITION without a parent did not keep the value and say FALSE");
    }
    DestroyWindow(gauge);
    DestroyWindow(form);
    return 0;
}
