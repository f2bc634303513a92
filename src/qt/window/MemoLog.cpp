// SPDX-License-Identifier: MIT
#include "MemoLog.h"

#include <QString>

#include "CoolMemo.h"

namespace lreset {

void MemoLog::append(std::string_view line) {
    // The view need not end in a null, so its size bounds the conversion.
    memo_.appendLine(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

}  // namespace lreset
