// SPDX-License-Identifier: MIT
// Hands component classes to a form designer's palette. The design environment that loads the
// components installs a hook first; the hook receives the palette page and the classes. Without
// a hook there is nowhere to register, and the call raises EComponentError.
#pragma once

#include <QString>

#include <functional>
#include <vector>

struct QMetaObject;

namespace lreset {

using RegisterComponentsHook =
    std::function<void(const QString& page, const std::vector<const QMetaObject*>& classes)>;

// Installs `hook` in place of any earlier one; an empty hook removes it. Returns the earlier one.
RegisterComponentsHook setRegisterComponentsHook(RegisterComponentsHook hook);

// Passes `classes` to the installed hook under the palette page `page`. Raises EComponentError
// "Enregistrement de composant incorrect" when no hook is installed.
void RegisterComponents(const QString& page, const std::vector<const QMetaObject*>& classes);

}  // namespace lreset
