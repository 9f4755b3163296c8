#pragma once
// On-screen joysticks. A round base (the component's own rectangle, or a separate ring) holds a knob
// (`content`) that the player drags; the knob stays inside a circle of radius mRadius, and its offset divided by
// that radius is reported once a frame through onJoyStick as a direction on the ground plane: screen right is
// x, screen up is z, and its length is at most 1.
//
//   GuiJoyStickBase     drag steps in screen pixels; releasing reports zero once
//   GuiJoyStick_Ro      a subclass that turns an arrow towards the knob and scales steps to a 1920 wide screen
//   GuiJoyStick         drag steps in the layout's reference units; releasing stops the reports
//   GuiJoyStick_BgMove  the whole joystick follows the finger once the knob reaches its rim
//   GuiJoyStick_hide    hidden until touched, then shown under the finger
//
// A knob as wide as its base (or wider) leaves no travel: the radius is 0 and the direction stays zero.
// Object templates name the parts by paths below the joystick's object. Main thread only.

#include <boost/describe/class.hpp>
#include <string>

#include "engine/base/multicast.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "ui/ui_base.h"

namespace ui {

using GuiJoyStickHandle = engine::Multicast<engine::Vector3>;

// What every variant shares: the knob, its radius and the report.
class JoyStickKnob {
 public:
  float mRadius = 0;
  engine::Ref<engine::RectTransform> content;
  GuiJoyStickHandle onJoyStick;

  // (knob x / radius, 0, knob y / radius); zero when there is no travel.
  engine::Vector3 GetDir() const;

 protected:
  // (base width - knob width) / 2 from the size deltas; a knob at least as wide as its base gives 0.
  void TakeRadius(const engine::RectTransform* base);
  // Moves the knob by `step`, held inside the radius; the knob's new offset, and its direction in `n`.
  engine::Vector3 DragKnob(engine::Vector2 step, engine::Vector3* n = nullptr, bool* clamped = nullptr);
  void KnobHome();
  void RaiseZero();
  // The once-a-frame report, guarded.
  void Report(bool canMove);
  // The knob's rectangle, from `path` below `owner` when none is set.
  void ResolveContent(engine::SceneObject& owner, const std::string& path);
  // The layout's reference resolution: the canvas scaler of the window manager's object, else the screen.
  static engine::Vector2 ReferenceResolution();
};

class GuiJoyStickBase : public UIBase, public engine::PointerHandler, public JoyStickKnob {
 public:
  std::string contentPath;
  bool canMove = true;

  virtual void MyStart();
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void ReHomePos();

  std::uint8_t HandledPointerEvents() const override { return engine::kDragEvents; }

  BOOST_DESCRIBE_CLASS(GuiJoyStickBase, (UIBase), (contentPath, canMove), (), ())

 protected:
  void OnStarted() override { MyStart(); }
  void OnFrame() override { Report(canMove); }
};

class GuiJoyStick_Ro : public GuiJoyStickBase {
 public:
  static constexpr float c_baseScreenWidth = 1920.0f;
  float screenScale = 1;
  std::string rotatePath, centerPath;
  engine::Ref<engine::RectTransform> rotate;  // the arrow
  engine::Ref<engine::Image> center;          // shown while dragging

  void MyStart() override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  BOOST_DESCRIBE_CLASS(GuiJoyStick_Ro, (GuiJoyStickBase), (rotatePath, centerPath), (), ())
};

class GuiJoyStick : public UIBase, public engine::PointerHandler, public JoyStickKnob {
 public:
  std::string contentPath;
  bool canMove = true;
  float conversionX = 1, conversionY = 1;  // layout units per screen pixel
  engine::Vector2 centerDelta{};

  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void ReHomePos();

  std::uint8_t HandledPointerEvents() const override { return engine::kDragEvents; }

  BOOST_DESCRIBE_CLASS(GuiJoyStick, (UIBase), (contentPath, canMove), (), ())

 protected:
  void OnStarted() override;
  void OnFrame() override { Report(canMove); }
};

class GuiJoyStick_BgMove : public UIBase, public engine::PointerHandler, public JoyStickKnob {
 public:
  static constexpr float c_baseScreenWidth = 1920.0f;
  engine::Vector3 originalPos{-725.5f, -285.5f, 0};  // where the joystick rests
  engine::Vector2 screenSize{};
  float screenScale = 1;
  std::string contentPath;

  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  std::uint8_t HandledPointerEvents() const override { return engine::kDragEvents; }

  BOOST_DESCRIBE_CLASS(GuiJoyStick_BgMove, (UIBase), (originalPos, contentPath), (), ())

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnFrame() override { Report(true); }
};

class GuiJoyStick_hide : public UIBase, public engine::PointerHandler, public JoyStickKnob {
 public:
  std::string contentPath, bgPath, rockerPath;
  engine::Ref<engine::RectTransform> bg;  // the ring: its width makes the radius
  bool canMove = true;
  float conversionX = 1, conversionY = 1;
  engine::Ref<engine::SceneObject> rocker;  // ring and knob, hidden until touched
  engine::Ref<engine::RectTransform> rockerRectTran;
  engine::Vector2 referenceResolution{};
  engine::Vector2 centerDelta{};

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void ReHomePos();
  // A screen point relative to the screen's centre, in reference units.
  engine::Vector3 ScreenPosToUIPos(engine::Vector2 s) const;

  std::uint8_t HandledPointerEvents() const override { return engine::kPointerDown | engine::kDragEvents; }

  BOOST_DESCRIBE_CLASS(GuiJoyStick_hide, (UIBase), (contentPath, bgPath, rockerPath, canMove), (), ())

 protected:
  void OnStarted() override;
  void OnFrame() override { Report(canMove); }
};

}  // namespace ui
