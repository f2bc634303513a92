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

std::optional<RegApplyFailure> importRegText(Hive& hive, std::string_view bytes) {
    HiveBatch batch(hive);
    if (auto refusal = batchRefusal(batch)) {
        return refusal;
    }
    if (!batch.grouped()) {
        // Nothing could undo the lines before a malformed one: read the whole text once
        // first, keeping none of it.
        if (auto error = readRegText(bytes, [](RegOperation&&) { return true; })) {
            return RegApplyFailure{error->line, std::move(error->message)};
        }
    }
    std::optional<RegApplyFailure> failure;
    {
        RegApplier applier(hive);
        if (auto error = readRegText(bytes, [&](RegOperation&& op) {
                failure = applier.apply(std::move(op));
                return !failure;
            })) {
            failure = RegApplyFailure{error->line, std::move(error->message)};
        } else if (!failure) {
            failure = applier.finish();
        }
    }
    return endRun(batch, std::move(failure));
}

}  // namespace lreset
