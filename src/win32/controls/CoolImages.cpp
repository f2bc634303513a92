// SPDX-License-Identifier: MIT
#include "CoolImages.h"

#include <utility>

int TCoolImages::add(Picture picture) {
    items_.push_back(std::move(picture));
    return Count() - 1;
}

// Bounds-checked: -1, any negative and any index from Count() upward give null instead of touching
// the vector.
const Picture* TCoolImages::item(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return &items_[static_cast<std::size_t>(index)];
}
