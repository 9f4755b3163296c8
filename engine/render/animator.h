#pragma once
// Animator: animation state as data, without any drawing. States have a name and a length; each layer plays
// one current state whose normalised time (0 at its start, 1 after one length, and on past 1) advances with
// scaled time, and a cross-fade plays a next state alongside it for a duration before it takes over.
//
// While no cross-fade runs, the next state's info is empty: its shortNameHash is 0. Asking for a state that
// does not exist or a layer out of range logs a warning and changes nothing.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace engine {

// A state as a scene file describes it.
struct AnimatorState {
  std::string name;
  float length = 1;  // seconds of one pass; a length that is not positive counts as 1
  float speed = 1;
  bool loop = true;
};
BOOST_DESCRIBE_STRUCT(AnimatorState, (), (name, length, speed, loop))

struct AnimatorStateInfo {
  std::int32_t shortNameHash = 0;  // 0: no state
  float normalizedTime = 0;
  float length = 0;
  float speed = 1;
  bool loop = false;
  std::string name;

  bool IsName(std::string_view state) const { return shortNameHash != 0 && name == state; }
};

class Animator : public Component {
 public:
  // Scene-set fields.
  std::vector<AnimatorState> states;
  std::string defaultState;  // entered on creation; empty: the first state
  float speed = 1;
  std::int32_t layerCount = 1;

  // The hash a state name is known by; never 0.
  static std::int32_t StringToHash(std::string_view name);

  void AddState(AnimatorState state) { states.push_back(std::move(state)); }
  bool HasState(std::string_view name) const { return Find(name) >= 0; }

  // Jumps to the state at once (a running cross-fade on that layer ends).
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  // Fades from the current state to `stateName` over `transitionDuration` seconds of scaled time; at once when
  // the duration is not positive. The next state starts at `normalizedTime`.
  void CrossFade(std::string_view stateName, float transitionDuration, int layer = 0, float normalizedTime = 0);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // How far the running cross-fade is, 0 to 1; 0 when none runs.
  float TransitionProgress(int layer) const;

  // Moves every layer on by `seconds` of animation time (the frame callback does this with scaled time).
  void Advance(float seconds);

  BOOST_DESCRIBE_CLASS(Animator, (Component), (states, defaultState, speed, layerCount), (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  struct Playing {
    int state = -1;  // index into states; -1: none
    float time = 0;  // normalised
  };
  struct Layer {
    Playing current;
    Playing next;
    float duration = 0;
    float elapsed = 0;
  };

  int Find(std::string_view name) const;
  Layer* LayerAt(int layer, std::string_view what);
  void EnsureLayers();
  AnimatorStateInfo Info(const Playing& p) const;
  float Length(int state) const;

  std::vector<Layer> layers_;
};

}  // namespace engine
