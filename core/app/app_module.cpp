/*
 * Names a module by its dynamic type, and runs the enable hooks only when the state really
 * changes.
 */
#include "core/app/app_module.h"

#include <typeinfo>

#include "engine/base/log.h"
#include "engine/reflect/type_name.h"

namespace core {

std::string AppModuleBase::GetModuleName() const {
  return std::string(engine::SimpleNameOf(engine::DemangledName(typeid(*this))));
}

void AppModuleBase::SetEnable(bool value) {
  if (enable && !value) {
    engine::Debug::Log(GetModuleName() + " Run OnDisable");
    OnDisable();
  } else if (!enable && value) {
    engine::Debug::Log(GetModuleName() + " Run OnEnable");
    OnEnable();
  }
  // Set last, so a hook still sees the old state and one that throws leaves it unchanged.
  enable = value;
}

}  // namespace core
