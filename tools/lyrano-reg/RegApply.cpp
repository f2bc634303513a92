// SPDX-License-Identifier: MIT
#include "RegApply.h"

#include <utility>

#include "HiveBatch.h"
#include "KeyPath.h"
#include "KeyTree.h"
#include "RegTextReader.h"
#include "ShownText.h"

namespace lreset {

namespace {

bool isValueOperation(const RegOperation& op) {
    return op.kind == RegOperation::Kind::kSetValue || op.kind == RegOperation::Kind::kDeleteValue;
}

std::string valueLabel(const RegOperation& op) {
    return op.valueName.empty() ? std::string("default value")
                                : "value \"" + shownText(op.valueName) + "\"";
}

RegApplyFailure failureAt(const RegOperation& op, const std::string& what, RegStatus status) {
    return RegApplyFailure{op.line, what + ": " + describe(status)};
}

// A batch for a whole run of operations, or the reason none could be begun.
std::optional<RegApplyFailure> batchRefusal(const HiveBatch& batch) {
    if (batch.grouped() || batch.begun() == RegStatus::kNotSupported) {
        return std::nullopt;
    }
    return RegApplyFailure{0, std::string("cannot begin the changes: ") + describe(batch.begun())};
}

// Ends a run of operations: commits the batch when all went well, else undoes it (by leaving
// it) and says whether the changes before the failure stayed.
std::optional<RegApplyFailure> endRun(HiveBatch& batch, std::optional<RegApplyFailure> failure) {
    if (failure) {
        failure->earlierKept = !batch.grouped();
        return failure;
    }
    if (const RegStatus st = batch.commit(); st != RegStatus::kSuccess) {
        return RegApplyFailure{0, std::string("cannot save the changes: ") + describe(st)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<RegApplyFailure> RegApplier::apply(RegOperation op) {
    if (pendingKey_) {
        if (auto failure = openPending(isValueOperation(op))) {
            return failure;
        }
    }
    if (op.kind == RegOperation::Kind::kCreateKey) {
        pendingKey_ = std::move(op);
        return std::nullopt;
    }
    return applyNow(op);
}

std::optional<RegApplyFailure> RegApplier::finish() {
    return pendingKey_ ? openPending(false) : std::nullopt;
}

std::optional<RegApplyFailure> RegApplier::openPending(bool valuesFollow) {
    const RegOperation op = std::move(*pendingKey_);
    pendingKey_.reset();
    const RegAccess access = valuesFollow ? kKeyQueryValue | kKeySetValue : kKeyQueryValue;
    currentPath_ = op.keyPath;
    if (const RegStatus st = chain_.reach(op.keyPath, access); st != RegStatus::kSuccess) {
        return failureAt(op, "cannot create key " + displayKeyPath(op.keyPath), st);
    }
    return std::nullopt;
}

std::optional<RegApplyFailure> RegApplier::applyNow(const RegOperation& op) {
    switch (op.kind) {
        case RegOperation::Kind::kCreateKey:
            break;
        case RegOperation::Kind::kDeleteKey: {
            chain_.clear();
            std::string failedPath;
            if (const RegStatus st = deleteKeyTree(hive_, op.keyPath, &failedPath);
                st != RegStatus::kSuccess) {
                return failureAt(op, "cannot delete key " + displayKeyPath(failedPath), st);
            }
            break;
        }
        case RegOperation::Kind::kSetValue:
            if (const RegStatus st =
                    hive_.setValue(chain_.current(), op.valueName, op.type, op.data);
                st != RegStatus::kSuccess) {
                return failureAt(
                    op, "cannot set " + valueLabel(op) + " in " + displayKeyPath(currentPath_), st);
            }
            break;
        case RegOperation::Kind::kDeleteValue:
            if (const RegStatus st = hive_.deleteValue(chain_.current(), op.valueName);
                st != RegStatus::kSuccess && st != RegStatus::kNotFound) {
                return failureAt(
                    op, "cannot delete " + valueLabel(op) + " in " + displayKeyPath(currentPath_),
                    st);
            }
            break;
    }
    return std::nullopt;
}

namespace {

// The lines of a text that Windows skips, as the message that refuses the text lists them: the
// first few, then how many more.
class SkippedLines {
  public:
    static constexpr std::size_t kListed = 20;

    void add(RegTextRemark&& remark) {
        if (listed_.size() < kListed) {
            listed_.push_back(std::move(remark));
        }
        ++count_;
    }
    bool any() const { return count_ > 0; }

    RegApplyFailure refusal() const {
        std::string message = "Windows would skip " + std::to_string(count_) +
                              (count_ == 1 ? " line" : " lines") +
                              " of this text, so none of it was applied (--skip-malformed "
                              "applies the rest, as Windows does):";
        for (const RegTextRemark& remark : listed_) {
            message += "\n  line " + std::to_string(remark.line) + ": " + remark.message;
        }
        if (count_ > listed_.size()) {
            message += "\n  and " + std::to_string(count_ - listed_.size()) + " more";
        }
        return RegApplyFailure{0, std::move(message)};
    }

  private:
    std::vector<RegTextRemark> listed_;
    std::size_t count_ = 0;
};

// Why a reading of the text, done, forbids its import: the text refused as a whole, or lines
// that Windows skips (unless they are to be skipped), or nothing left once they are.
std::optional<RegApplyFailure> readingRefusal(const std::optional<RegTextError>& error,
                                              const SkippedLines& skipped, bool anything,
                                              bool skipMalformed) {
    if (error) {
        return RegApplyFailure{error->line, error->message};
    }
    if (skipped.any() && !skipMalformed) {
        return skipped.refusal();
    }
    if (skipped.any() && !anything) {
        return RegApplyFailure{0,
                               "nothing in the text could be applied: Windows skips every key "
                               "and value line of it"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<RegApplyFailure> checkRegText(DecodedRegText text, bool skipMalformed) {
    SkippedLines skipped;
    bool anything = false;
    const std::optional<RegTextError> error = readRegText(
        text,
        [&anything](RegOperation&&) {
            anything = true;
            return true;
        },
        [&skipped](RegTextRemark&& remark) {
            if (remark.skipped) {
                skipped.add(std::move(remark));
            }
        });
    return readingRefusal(error, skipped, anything, skipMalformed);
}

std::optional<RegApplyFailure> importRegText(Hive& hive, DecodedRegText text,
                                             const RegImportOptions& options) {
    HiveBatch batch(hive);
    if (auto refusal = batchRefusal(batch)) {
        return refusal;
    }
    if (!batch.grouped()) {
        // Nothing could undo the lines before a malformed one: read the whole text once
        // first, keeping none of it.
        if (auto failure = checkRegText(text, options.skipMalformed)) {
            return failure;
        }
    }
    std::optional<RegApplyFailure> failure;
    {
        RegApplier applier(hive);
        SkippedLines skipped;
        bool anything = false;
        const std::optional<RegTextError> error = readRegText(
            text,
            [&](RegOperation&& op) {
                // Once a line is skipped, the text is refused: it is only read on, for the
                // other lines to tell.
                if (skipped.any() && !options.skipMalformed) {
                    return true;
                }
                anything = true;
                failure = applier.apply(std::move(op));
                return !failure;
            },
            [&](RegTextRemark&& remark) {
                if (options.remarks && (options.skipMalformed || !remark.skipped)) {
                    options.remarks(RegTextRemark(remark));
                }
                if (remark.skipped) {
                    skipped.add(std::move(remark));
                }
            });
        // A change the hive refused stops the reading, which then refuses nothing more.
        if (!failure) {
            failure = readingRefusal(error, skipped, anything, options.skipMalformed);
        }
        if (!failure) {
            failure = applier.finish();
        }
    }
    return endRun(batch, std::move(failure));
}

std::optional<RegApplyFailure> importRegText(Hive& hive, std::string_view bytes,
                                             const RegImportOptions& options) {
    std::string decoded;
    DecodedRegText text;
    try {
        text = decodeRegBytes(bytes, &decoded);
    } catch (const RegTextDecodingFailure& failure) {
        return RegApplyFailure{failure.line, failure.message};
    }
    return importRegText(hive, text, options);
}

}  // namespace lreset
