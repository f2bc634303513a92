// SPDX-License-Identifier: MIT
#include "RegisterComponents.h"

#include "Exception.h"

#include <utility>

namespace lreset {
namespace {

// One GUI thread installs and calls the hook; a design environment sets it once at load.
RegisterComponentsHook& InstalledHook() {
    static RegisterComponentsHook hook;
    return hook;
}

}  // namespace

RegisterComponentsHook setRegisterComponentsHook(RegisterComponentsHook hook) {
    return std::exchange(InstalledHook(), std::move(hook));
}

void RegisterComponents(const QString& page, const std::vector<const QMetaObject*>& classes) {
    const RegisterComponentsHook& hook = InstalledHook();
    if (!hook) {
        throw EComponentError("Enregistrement de composant incorrect");
    }
    hook(page, classes);
}

}  // namespace lreset
