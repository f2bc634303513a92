// SPDX-License-Identifier: MIT
// TCoolImages: an image list without a window, from which the decorated controls paint their
// wallpaper. Each item holds a picture and a bitmap copy of it; the copy is made again whenever
// the picture changes, and the controls paint from the copy. Controls name an item by its
// index; -1, or any index past the end, names none.
//
// The list belongs to the GUI thread (its bitmaps are QPixmaps).
#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

class TCoolImages : public QObject {
    Q_OBJECT

  public:
    explicit TCoolImages(QObject* parent = nullptr);

    int count() const { return static_cast<int>(items_.size()); }

    // Appends an item holding `picture` and returns its index. A null picture makes an item
    // whose bitmap is empty.
    int add(QImage picture);

    // Reads the picture at `path` (a file or a ":/" resource) at full size. A null image when
    // it cannot be read or decoded (a missing image format plugin among the reasons); *error,
    // when given, then says why, naming the path.
    static QImage readPicture(const QString& path, QString* error = nullptr);

    // Replaces the picture of item `index` and makes its bitmap again. An index that names no
    // item changes nothing.
    void setPicture(int index, const QImage& picture);

    // The picture of item `index`; a null image when the index names no item.
    QImage picture(int index) const;

    // The bitmap of item `index`; a null pixmap when the index names no item or its picture is
    // empty.
    QPixmap bitmap(int index) const;

  signals:
    // An item was added or its picture replaced.
    void changed();

  private:
    struct Item {
        QImage picture;
        QPixmap bitmap;
    };
    static Item itemFor(QImage picture);

    std::vector<Item> items_;
};
