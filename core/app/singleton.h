#pragma once
// The framework's singletons.
//
// SceneSingleton<T>: a component that is the one instance of T, on its own scene object that survives scene
//   loads. Hooks in slot order: Init (when Instance created it), OnAwake (creation), OnStart (start).
// Singleton<T>: a plain object created on first use, at most once even when threads race for it.
// Singleton_Lazy<T>: the same through a thread-safe lazy value.
// Singleton_Interlocked: lock-free publication; a losing thread's object is dropped.

#include <atomic>
#include <boost/describe/class.hpp>
#include <memory>
#include <mutex>

#include "engine/base/application.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/reflect/type_name.h"
#include "engine/scene/world.h"

namespace core {

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The instance; made on first use: a new scene object named after T with a T component, then Init().
  static T* Instance() {
    if (T* existing = mInstance.Get()) return existing;
    const std::string& name = engine::SimpleTypeName<T>();
    engine::SceneObject* object = nullptr;
    if (!engine::Application::IsPlaying()) {
      // Editor tools: an object of that name may already carry the component.
      object = engine::SceneObject::Find(name);
      if (object)
        if (T* found = object->GetComponent<T>()) mInstance = found;
    }
    if (!mInstance.Get()) {
      if (!object) object = &engine::SceneObject::Create(name);
      object->AddComponent<T>();  // its creation callback registers it
    }
    T* instance = mInstance.Get();
    if (instance) static_cast<SceneSingleton&>(*instance).Init();
    return instance;
  }

  // The registered instance, or null; never creates one.
  static T* Existing() { return mInstance.Get(); }

  void DestroyThis() { engine::World::Current().Destroy(Owner()); }

  BOOST_DESCRIBE_CLASS(SceneSingleton, (engine::Component), (), (), ())

 protected:
  virtual void Init() {}
  virtual void OnAwake() {}
  virtual void OnStart() {}

  void OnCreated() override {
    if (!mInstance.Get()) {
      Owner().SetName(engine::SimpleTypeName<T>());
      mInstance = static_cast<T*>(this);
    }
    Owner().MarkSurviveSceneLoads();
    OnAwake();
  }
  void OnStarted() override { OnStart(); }
  void OnDestroyed() override {
    if (mInstance.Get() == this) mInstance.Reset();
  }

 private:
  static inline engine::Ref<T> mInstance;
};

template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;
  virtual void Dispose() {}

  static T& Instance() {
    // Reading an existing instance takes no lock; the acquire pairs with the release below.
    T* p = instance_.load(std::memory_order_acquire);
    if (!p) {
      std::lock_guard lock(obj);
      p = instance_.load(std::memory_order_relaxed);
      if (!p) {
        owner_ = std::make_unique<T>();  // an exception leaves the lock released and nothing published
        p = owner_.get();
        instance_.store(p, std::memory_order_release);
      }
    }
    return *p;
  }

 private:
  static inline std::atomic<T*> instance_{nullptr};
  static inline std::unique_ptr<T> owner_;
  static inline std::mutex obj;
};

template <class T>
class Singleton_Lazy {
 public:
  virtual ~Singleton_Lazy() = default;
  virtual void Dispose() {}

  static T& Instance() {
    static T value;  // initialised once; concurrent callers wait for it
    return value;
  }

 protected:
  Singleton_Lazy() = default;
};

class Singleton_Interlocked final {
 public:
  static Singleton_Interlocked& Instance();
  void Dispose() {}

 private:
  Singleton_Interlocked() = default;
  static std::atomic<Singleton_Interlocked*> _instance;
};

}  // namespace core
