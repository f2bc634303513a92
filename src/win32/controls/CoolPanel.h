// SPDX-License-Identifier: MIT
// TCoolPanel: a child window that paints itself with a wallpaper. Its client area is covered
// with the picture of item `idWallpaper` of its image list, tiled at natural size from its
// top-left corner; when the list has no such item the area is filled with `Color` instead.
// Over that it draws a raised one-pixel bevel, then the pictures placed on it (TImage).
//
// It is the parent of the window's controls: it hands their notifications back to them
// (TWinControl::reflect), and Tab moves through them (WS_EX_CONTROLPARENT). A child without a
// background of its own (TCoolMemo) paints the panel's background into itself through
// paintBackground, so its wallpaper lines up with the panel's.
#pragma once

#include <vector>

#include "CoolImages.h"
#include "Image.h"
#include "TColor.h"
#include "WinControl.h"

class TCoolPanel : public TWinControl {
  public:
    TCoolPanel(HWND parent, int left, int top, int width, int height);
    ~TCoolPanel() override;

    TColor Color() const { return color_; }
    void setColor(TColor color);
    int idWallpaper() const { return idWallpaper_; }
    void setIdWallpaper(int index);
    // The list is not owned and must outlive the panel, or be set back to null first.
    void setCoolImages(const TCoolImages* images);
    // The picture is drawn after the panel's own background; not owned.
    void addGraphic(const TImage* image);

    // Fills `area` of `target` with the panel's background (wallpaper or Color, no bevel).
    // `origin` is where the panel's top-left corner lies in `target`'s coordinates.
    void paintBackground(HDC target, const RECT& area, POINT origin) const;

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC target, const RECT& area) const;
    void dropBrush();
    HBRUSH backgroundBrush() const;

    TColor color_ = clBtnFace;
    int idWallpaper_ = -1;
    const TCoolImages* coolImages_ = nullptr;
    std::vector<const TImage*> graphics_;
    mutable HBRUSH brush_ = nullptr;
    mutable bool brushIsWallpaper_ = false;
};
