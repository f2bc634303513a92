// SPDX-License-Identifier: MIT
#include "CoolMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "CoolPanel.h"

TCoolMemo::TCoolMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own Windows-style panel: drawn from the palette, not by the style.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    viewport()->setAutoFillBackground(false);
    applyColors();
}

void TCoolMemo::setFontColor(TColor color) {
    fontColor_ = color;
    applyColors();
}

void TCoolMemo::applyColors() {
    // Base is what the text control would fill the text area with; make it see-through, so
    // that only the panel's background shows. Only these two roles are set: the rest, and the
    // scroll bar's look, stay those of the application.
    QPalette pal;
    pal.setBrush(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, toQColor(fontColor_));
    setPalette(pal);
    viewport()->update();
}

void TCoolMemo::changeEvent(QEvent* event) {
    // System colours follow the application palette.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    }
    QPlainTextEdit::changeEvent(event);
}

int TCoolMemo::lineCount() const {
    const QTextDocument* doc = document();
    if (doc->isEmpty()) {
        return 0;
    }
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    int rows = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const bool lastAndEmpty = !block.next().isValid() && block.length() <= 1;
        if (lastAndEmpty) {
            break;
        }
        // Asking for the bounding rectangle lays the block out at the memo's width first.
        layout->blockBoundingRect(block);
        rows += std::max(1, block.layout()->lineCount());
    }
    return rows;
}

void TCoolMemo::appendLine(const QString& line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QLatin1Char('\n'));
    setTextCursor(cursor);
    ensureCursorVisible();
}

TCoolPanel* TCoolMemo::panel() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<TCoolPanel*>(w)) {
            return found;
        }
    }
    return nullptr;
}

void TCoolMemo::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        if (TCoolPanel* p = panel()) {
            const QPoint origin = viewport()->mapTo(p, QPoint(0, 0));
            painter.translate(-origin);
            p->paintBackground(painter, event->rect().translated(origin));
        } else {
            painter.fillRect(event->rect(), toQColor(clWindow));
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void TCoolMemo::scrollContentsBy(int dx, int dy) {
    // Scrolling moves the pixels already painted, wallpaper included; paint the whole area
    // again so the wallpaper stays put under the moving text.
    QPlainTextEdit::scrollContentsBy(dx, dy);
    viewport()->update();
}
