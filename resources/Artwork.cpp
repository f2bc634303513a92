// SPDX-License-Identifier: MIT
#include "Artwork.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function of the global namespace, so it must not be expanded
// inside lreset's.
static void initArtworkResource() {
    Q_INIT_RESOURCE(lreset);
}

void lreset::registerArtwork() {
    initArtworkResource();
}
