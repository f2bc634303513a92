/* SPDX-License-Identifier: MIT */
/* The TControlleur gauge as a Windows window class, for C programs, other compilers and dialog
 * templates:
 *
 *     CONTROL "", IDC_GAUGE, "TControlleur", WS_CHILD | WS_VISIBLE, 10, 10, 120, 16
 *
 * Register the class once before the dialog is made: LresetGaugeRegister() (from the DLL
 * lreset-gauge.dll, or from the static library), or lreset::Register() in C++. The class is
 * global to the process, so a template in any module can name it.
 *
 * The control is driven by the messages below, sent with SendMessage. A getter returns the
 * value (cast it back: (int) for the integers, (TColor) for the colours); wParam carries the new
 * value of a setter, as an int or a colour, and lParam is 0. Every setter stores the value and
 * then redraws the control, also when the value is unchanged:
 *   - TCM_SETMIN keeps the old Min unless the value is below Max, TCM_SETMAX keeps the old Max
 *     unless the value is above Min, so that Min < Max always holds; Position and BorderWidth
 *     take any value (a negative BorderWidth draws a one-pixel outline);
 *   - TCM_SETMAX, TCM_SETPOSITION and TCM_SETBORDERWIDTH draw at once, shown or hidden; they
 *     return FALSE when the control has no parent window to draw on (the value is kept), TRUE
 *     otherwise;
 *   - TCM_SETMIN and the colour setters repaint the control when it is shown, and return TRUE.
 * A colour is a COLORREF (red in the low byte), or a system colour: 0x80000000 | COLOR_xxx,
 * drawn as GetSysColor gives it at the time.
 *
 * WM_PRINTCLIENT draws the control into the device context in wParam, as WM_PAINT draws it.
 * A form designer's palette has no Windows counterpart here: registering the class is what
 * makes the control available. */
#ifndef LRESET_CONTROLLEUR_CLASS_H
#define LRESET_CONTROLLEUR_CLASS_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#define TCONTROLLEUR_CLASS L"TControlleur"

#define TCM_GETMIN (WM_USER + 0x540)
#define TCM_SETMIN (WM_USER + 0x541)
#define TCM_GETMAX (WM_USER + 0x542)
#define TCM_SETMAX (WM_USER + 0x543)
#define TCM_GETPOSITION (WM_USER + 0x544)
#define TCM_SETPOSITION (WM_USER + 0x545)
#define TCM_GETBORDERWIDTH (WM_USER + 0x546)
#define TCM_SETBORDERWIDTH (WM_USER + 0x547)
#define TCM_GETCOLORLEFT (WM_USER + 0x548)
#define TCM_SETCOLORLEFT (WM_USER + 0x549)
#define TCM_GETCOLORRIGHT (WM_USER + 0x54A)
#define TCM_SETCOLORRIGHT (WM_USER + 0x54B)
#define TCM_GETCOLORPEN (WM_USER + 0x54C)
#define TCM_SETCOLORPEN (WM_USER + 0x54D)

/* A program that uses the DLL defines LRESET_GAUGE_DLL before including this header. */
#if defined(LRESET_GAUGE_BUILDING_DLL)
#define LRESET_GAUGE_API __declspec(dllexport)
#elif defined(LRESET_GAUGE_DLL)
#define LRESET_GAUGE_API __declspec(dllimport)
#else
#define LRESET_GAUGE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the window class TCONTROLLEUR_CLASS for the whole process. Returns TRUE when the
 * class is registered (now or before), FALSE when Windows refused it (GetLastError says why). */
LRESET_GAUGE_API BOOL LresetGaugeRegister(void);

#ifdef __cplusplus
}
#endif

#endif
