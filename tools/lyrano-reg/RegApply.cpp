#include "RegApply.h"

#include "KeyPath.h"
#include "KeyTree.h"
#include "OpenedKey.h"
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

}  // namespace

std::optional<RegApplyFailure> applyRegOperations(Hive& hive,
                                                  std::span<const RegOperation> operations) {
    OpenedKey current(hive);
    std::string currentPath;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const RegOperation& op = operations[i];
        auto failure = [&op](const std::string& what, RegStatus status) {
            return RegApplyFailure{op.line, what + ": " + describe(status)};
        };
        switch (op.kind) {
            case RegOperation::Kind::kCreateKey: {
                const bool valuesFollow =
                    i + 1 < operations.size() && isValueOperation(operations[i + 1]);
                const RegAccess access =
                    valuesFollow ? kKeyQueryValue | kKeySetValue : kKeyQueryValue;
                currentPath = op.keyPath;
                if (const RegStatus st = current.create(op.keyPath, access);
                    st != RegStatus::kSuccess) {
                    return failure("cannot create key " + displayKeyPath(op.keyPath), st);
                }
                break;
            }
            case RegOperation::Kind::kDeleteKey: {
                current.close();
                std::string failedPath;
                if (const RegStatus st = deleteKeyTree(hive, op.keyPath, &failedPath);
                    st != RegStatus::kSuccess) {
                    return failure("cannot delete key " + displayKeyPath(failedPath), st);
                }
                break;
            }
            case RegOperation::Kind::kSetValue:
                if (const RegStatus st =
                        hive.setValue(current.get(), op.valueName, op.type, op.data);
                    st != RegStatus::kSuccess) {
                    return failure(
                        "cannot set " + valueLabel(op) + " in " + displayKeyPath(currentPath), st);
                }
                break;
            case RegOperation::Kind::kDeleteValue:
                if (const RegStatus st = hive.deleteValue(current.get(), op.valueName);
                    st != RegStatus::kSuccess && st != RegStatus::kNotFound) {
                    return failure(
                        "cannot delete " + valueLabel(op) + " in " + displayKeyPath(currentPath),
                        st);
                }
                break;
        }
    }
    return std::nullopt;
}

}  // namespace lreset
