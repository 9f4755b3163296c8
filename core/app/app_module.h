#pragma once
// AppModuleBase: a second way to compose an application beside the entry object, as modules with a full
// set of life-cycle hooks. The base's hooks do nothing; a module overrides the ones it needs.
//
// The `Enable` switch runs OnDisable when an enabled module is switched off and OnEnable when a disabled
// one is switched on, each after the info line "<simple class name> Run OnDisable" / " Run OnEnable".
//
// The module's own settings are restored from a boot-configuration snapshot (core/data/class_value.h), so a
// module class is described with BOOST_DESCRIBE_CLASS (its base AppModuleBase) and registered.

#include <boost/describe/class.hpp>
#include <string>

namespace core {

class AppModuleBase {
 public:
  virtual ~AppModuleBase() = default;

  // The module's simple class name.
  virtual std::string GetModuleName() const;
  virtual std::string GetModuleVersion() const { return ""; }
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnGUIUpdate() {}
  virtual void OnDisable() {}
  virtual void OnApplicationQuit() {}
  virtual void OnDrawGizmosUpdate() {}
  virtual void OnReleaseCache() {}
  virtual void OnApplicationPause(bool /*pauseStatus*/) {}
  virtual void OnApplicationFocus(bool /*focusStatus*/) {}
  virtual void OnDestroy() {}

  bool Enable() const { return enable; }
  void SetEnable(bool value);

 protected:
  AppModuleBase() = default;

 private:
  bool enable = true;
  BOOST_DESCRIBE_CLASS(AppModuleBase, (), (), (), (enable))
};

}  // namespace core
