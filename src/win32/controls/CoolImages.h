// SPDX-License-Identifier: MIT
// TCoolImages: a list of pictures without a window. The controls name an item by its index
// (idWallpaper); -1, or any index past the end, names none.
#pragma once

#include <vector>

#include "Picture.h"

class TCoolImages {
  public:
    // Returns the new item's index.
    int add(Picture picture);
    // The item at `index`, or null when there is none.
    const Picture* item(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }

  private:
    std::vector<Picture> items_;
};
