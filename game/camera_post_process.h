#pragma once
// CameraPostProcess, on the camera that renders the scene: copies every frame to the screen through a
// full-screen material whose "_RotScale" is the strength of a swirl, and runs the swirl of a planet jump:
// 100 frames up to full strength, the arrival at the top, 100 frames back down, then play again.

#include <boost/describe/class.hpp>
#include <memory>
#include <string>

#include "core/events/global_event.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace engine {
class Material;
}

namespace game {

class CameraPostProcess : public engine::Component {
 public:
  static constexpr int kSwirlFrames = 100;

  std::string CurMat;  // resource path of the swirl material (a scene value)

  static int RotScale();  // the property id of "_RotScale"
  // The material the frames go through (loaded from CurMat; a plain one when that names nothing).
  engine::Material* Material() const { return mat_.get(); }
  void StartJumpCallBack(core::EventArgs args);
  engine::Routine CorSetRot();

  BOOST_DESCRIBE_CLASS(CameraPostProcess, (engine::Component), (CurMat), (), ())

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnFrame() override;
  void OnImageRendered(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 private:
  std::shared_ptr<engine::Material> mat_;
};

}  // namespace game
