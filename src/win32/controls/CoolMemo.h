// SPDX-License-Identifier: MIT
// TCoolMemo: the read-only multi-line edit window that shows the message log, in white text
// on the panel's wallpaper. It has no background of its own: it paints the panel's background
// shifted by its own position, so the wallpaper lines up with the panel around it. Each paint,
// and each change of its text, scroll position or selection, redraws the whole text area from
// an image built off screen (background, then text), so nothing flickers or smears.
// Everything else is the standard edit box: sunken border, the system's vertical scroll bar
// (always there), lines wrapped at its width, caret and selection; Tab leaves it, and Tab into
// it keeps its caret and selection (the dialog manager would select all of it).
#pragma once

#include <string>

#include "CoolPanel.h"
#include "Font.h"
#include "TColor.h"
#include "WinControl.h"

class TCoolMemo : public TWinControl {
  public:
    // A child of `panel`, which must outlive it, showing its text in `font`.
    TCoolMemo(TCoolPanel& panel, int id, const Font::Description& font, int left, int top,
              int width, int height);

    TColor FontColor = clWhite;

    // Puts `line` and CR LF at the very end of the text, whatever is selected, and scrolls to
    // show it. Throws lreset::Exception when the edit window refuses the text.
    void append(const std::wstring& line);
    // The number of lines as shown (a wrapped line counts once per row), a last empty line not
    // counted: 0 exactly when there is no text.
    int lineCount() const;
    std::wstring Text() const;

    bool reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paintBuffered(HDC target);
    POINT clientOriginInPanel() const;

    TCoolPanel& panel_;
    Font font_;
    bool watching_ = false;  // a message is being handled with its view compared around it
};
