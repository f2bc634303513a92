// SPDX-License-Identifier: MIT
// lreset's artwork as Qt resources: the logo (":/logo.gif"), the wallpaper (":/wallpaper.jpg")
// and the program icon (":/icons/<size>x<size>/apps/lreset.png" for 32, 48 and 64).
#pragma once

namespace lreset {

// Makes the artwork reachable under ":/". A static library's resources are not registered on
// their own, so whoever reads them calls this first; calling it again does nothing more.
void registerArtwork();

}  // namespace lreset
