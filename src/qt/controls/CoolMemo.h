// SPDX-License-Identifier: MIT
// TCoolMemo: a read-only, word-wrapped text box without a background of its own. The nearest
// TCoolPanel among its ancestors paints its background into the memo's text area, shifted by
// the area's position in the panel, so the wallpaper shows through and lines up with the
// wallpaper around the memo; the text is drawn over it in FontColor. Without such a panel the
// area shows clWindow.
//
// It keeps the rest of an edit box's look and behaviour: a sunken 3-D border, a vertical
// scroll bar that is always there, the caret and the selection. The user can scroll, select
// and copy, never change the text; Tab leaves the memo.
#pragma once

#include <QPlainTextEdit>

#include "TColor.h"

class TCoolPanel;

class TCoolMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(uint FontColor READ FontColor WRITE setFontColor)

  public:
    explicit TCoolMemo(QWidget* parent = nullptr);

    TColor FontColor() const { return fontColor_; }
    void setFontColor(TColor color);

    // The number of lines as the memo shows them: a line that wraps counts once for each row
    // it takes, and a last line that is empty is not counted. 0 exactly when the memo holds no
    // text.
    int lineCount() const;

    // Puts `line` and a line end at the very end of the text, whatever the user has selected,
    // leaves the caret after it and scrolls so that the caret is in view.
    void appendLine(const QString& line);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

  private:
    TCoolPanel* panel() const;
    void applyColors();

    TColor fontColor_ = clWindowText;
};
