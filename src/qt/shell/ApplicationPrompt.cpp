// SPDX-License-Identifier: MIT
#include "ApplicationPrompt.h"

#include <QString>

#include "TApplication.h"

namespace lreset {

namespace {

// Converts by the view's size, not a terminator, since a string_view need not end in a null.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The box's answer is returned unchanged.
int ApplicationPrompt::ask(std::string_view text, std::string_view caption, std::uint32_t flags) {
    return TApplication::MessageBox(fromUtf8(text), fromUtf8(caption), flags);
}

}  // namespace lreset
