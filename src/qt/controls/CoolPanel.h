// SPDX-License-Identifier: MIT
// TCoolPanel: a panel that paints itself with a wallpaper. Its client area is covered with the
// bitmap of item `idWallpaper` of its image list, tiled at natural size from its top-left
// corner; when the list has no such item, or the item's bitmap is empty, the area is filled
// with `Color` instead. Over that it draws a raised one-pixel bevel.
//
// Children that have no background of their own (TCoolMemo) ask the panel to paint its
// background into them through paintBackground(), so their wallpaper lines up with the
// panel's.
#pragma once

#include <QPointer>
#include <QWidget>

#include "CoolImages.h"
#include "TColor.h"

class QPainter;

class TCoolPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint Color READ Color WRITE setColor)
    Q_PROPERTY(int idWallpaper READ idWallpaper WRITE setIdWallpaper)

  public:
    explicit TCoolPanel(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void setColor(TColor color);

    int idWallpaper() const { return idWallpaper_; }
    void setIdWallpaper(int index);

    TCoolImages* CoolImages() const { return coolImages_; }
    // The list is not owned. The panel repaints when the list changes, and paints `Color` once
    // the list is destroyed.
    void setCoolImages(TCoolImages* images);

    // Paints the panel's background (wallpaper or `Color`, without the bevel) over `area`,
    // given in the panel's coordinates, with `painter` set up in the panel's coordinates too.
    // A child paints into itself by translating its painter by minus its position in the
    // panel first.
    void paintBackground(QPainter& painter, const QRect& area) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TColor color_ = clBtnFace;
    int idWallpaper_ = -1;
    QPointer<TCoolImages> coolImages_;
};
