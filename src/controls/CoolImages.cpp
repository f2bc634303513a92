/*
 * Keeps a list of pictures, each held both as the QImage it was given and as a QPixmap made from
 * it, so readers can take either form without converting it again. Indexes are positions in this
 * list: add and addFromFile append and return the new position, and every change emits changed().
 * An index outside the list is ignored by setPicture and gives a null image or pixmap from the
 * getters. addFromFile throws lreset::Exception, carrying the reader's error text, when the file
 * cannot be read.
 */
#include "CoolImages.h"

#include <QImageReader>

#include "Exception.h"

TCoolImages::TCoolImages(QObject* parent) : QObject(parent) {}

int TCoolImages::add(const QImage& picture) {
    items_.push_back(Item{picture, QPixmap::fromImage(picture)});
    emit changed();
    // The new item is last, so its index is the count after the push minus one.
    return count() - 1;
}

int TCoolImages::addFromFile(const QString& path) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull()) {
        throw lreset::Exception(QStringLiteral("Cannot read the picture %1: %2")
                                    .arg(path, reader.errorString())
                                    .toStdString());
    }
    return add(picture);
}

void TCoolImages::setPicture(int index, const QImage& picture) {
    if (index < 0 || index >= count()) {
        return;
    }
    Item& item = items_[static_cast<std::size_t>(index)];
    item.picture = picture;
    item.bitmap = QPixmap::fromImage(picture);
    emit changed();
}

QImage TCoolImages::picture(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    return items_[static_cast<std::size_t>(index)].picture;
}

QPixmap TCoolImages::bitmap(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    return items_[static_cast<std::size_t>(index)].bitmap;
}
