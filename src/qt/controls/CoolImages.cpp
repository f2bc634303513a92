// SPDX-License-Identifier: MIT
#include "CoolImages.h"

#include <QImageReader>
#include <utility>

TCoolImages::TCoolImages(QObject* parent) : QObject(parent) {}

int TCoolImages::add(QImage picture) {
    items_.push_back(itemFor(std::move(picture)));
    emit changed();
    return count() - 1;
}

// The picture is read back from the bitmap, which then shares its pixels instead of holding a
// second copy of them: a decoded wallpaper is half a megabyte.
TCoolImages::Item TCoolImages::itemFor(QImage picture) {
    QPixmap bitmap = QPixmap::fromImage(std::move(picture));
    return Item{bitmap.toImage(), bitmap};
}

QImage TCoolImages::readPicture(const QString& path, QString* error) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull() && error != nullptr) {
        *error = QStringLiteral("Cannot read the picture %1: %2").arg(path, reader.errorString());
    }
    return picture;
}

void TCoolImages::setPicture(int index, const QImage& picture) {
    if (index < 0 || index >= count()) {
        return;
    }
    items_[static_cast<std::size_t>(index)] = itemFor(picture);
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
