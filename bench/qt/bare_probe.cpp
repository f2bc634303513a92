// SPDX-License-Identifier: MIT
// The floor for lreset's start-up: a bare Qt Widgets window with lreset's client size that
// shows the same wallpaper, decoded from the same embedded JPEG and tiled the same way. It is
// timed to the end of its first paint.
//
// With the argument --with-text it also writes a line in the application's font and one in
// its bold italic, as lreset's memo and buttons do: the price of showing any text at all
// (the font configuration, the font database, two font files), which the bare window skips.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "probe_report.h"

namespace {

class WallpaperWindow : public QWidget {
  public:
    static constexpr int kWidth = 357;
    static constexpr int kHeight = 210;

    explicit WallpaperWindow(bool withText)
        : wallpaper_(QStringLiteral(":/wallpaper.jpg")), withText_(withText) {
        setFixedSize(kWidth, kHeight);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(wallpaper_));
        if (withText_) {
            painter.drawText(10, 100, QStringLiteral("Database found"));
            QFont emphasis = font();
            emphasis.setBold(true);
            emphasis.setItalic(true);
            painter.setFont(emphasis);
            painter.drawText(10, 150, QStringLiteral("REINIT"));
        }
        painter.end();
        reportStartupAndExit(wallpaper_.isNull() ? "no wallpaper" : "wallpaper");
    }

  private:
    QPixmap wallpaper_;
    bool withText_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    WallpaperWindow window(argc > 1 && qstrcmp(argv[1], "--with-text") == 0);
    window.show();
    return QApplication::exec();
}
