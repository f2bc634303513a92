// SPDX-License-Identifier: MIT
#include "MemoLog.h"

#include "CoolMemo.h"
#include "WideText.h"

namespace lreset {

void MemoLog::append(std::string_view line) {
    memo_.append(widen(line));
}

}  // namespace lreset
