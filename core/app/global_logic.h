#pragma once
// Global logic objects: plain objects that live for the whole process, made by simple class name in the
// order the entry object lists them, each with one Init at launch and one Update per frame.

#include <boost/describe/class.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/type_name.h"

namespace core {

class IApplicationGlobalLogic {
 public:
  virtual ~IApplicationGlobalLogic() = default;
  virtual void Init() {}
  virtual void Update() {}
};
BOOST_DESCRIBE_STRUCT(IApplicationGlobalLogic, (), ())

class GlobalLogicManager {
 public:
  static void Init();
  // Makes, registers and starts one logic object. Throws for a name already made (name + " is Inited!"),
  // a name that is no class, and a class that is no global logic; nothing is registered then.
  static void InitLogic(const std::string& logicName);
  template <class T>
  static T& GetLogic() {
    const std::string& name = engine::SimpleTypeName<T>();
    IApplicationGlobalLogic* logic = Find(name);
    if (!logic) ThrowNotFound(name);
    return dynamic_cast<T&>(*logic);
  }
  static IApplicationGlobalLogic* Find(const std::string& logicName);
  static std::size_t Count() { return List().size(); }
  static void OnUpdate();

  static void ResetForTests();

 private:
  [[noreturn]] static void ThrowNotFound(const std::string& name);
  static std::map<std::string, std::unique_ptr<IApplicationGlobalLogic>, std::less<>>& Registry();
  static std::vector<IApplicationGlobalLogic*>& List();
};

}  // namespace core
