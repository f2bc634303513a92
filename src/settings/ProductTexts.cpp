// SPDX-License-Identifier: MIT
// The About lines, which take the version from the build.
#include "ProductTexts.h"

#ifndef LRESET_PRODUCT_VERSION
#error "LRESET_PRODUCT_VERSION comes from CMake (the project's version)"
#endif

namespace lreset {

constexpr std::array<std::string_view, 3> kAboutLines{
    "Version " LRESET_PRODUCT_VERSION,
    "Reinit the Lyrano registries in case of problems",
    "Reinitialise les registres de Lyrano en cas de problemes",
};

}  // namespace lreset
