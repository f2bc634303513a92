// SPDX-License-Identifier: MIT
#include "FontSubstitution.h"

#include <fontconfig/fontconfig.h>

namespace lreset {

namespace {

// binding="same" is how fontconfig marks metric-compatible families (30-metric-aliases.conf):
// the stand-in is taken as strongly as the name asked for, ahead of any generic sans-serif.
constexpr char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>MS Sans Serif</family>
    <accept>
      <family>Microsoft Sans Serif</family>
      <family>Liberation Sans</family>
    </accept>
  </alias>
</fontconfig>
)";

}  // namespace

void substituteWindowsFonts() {
    static const bool added =
        FcConfigParseAndLoadFromMemory(
            FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kAliases), FcTrue) == FcTrue;
    static_cast<void>(added);
}

}  // namespace lreset
