#pragma once
// GuideHeightLightComponent: what the guide puts on an object it raises above its darkening mask. On the frame
// after it is enabled the object gets a canvas of its own (and a graphic raycaster) where it has none, sorted
// on its own with order `order` on the sorting layer "Guide"; ClearGuide puts back what was there: the added
// parts go, an existing canvas gets its sorting back. Main thread only.

#include <boost/describe/class.hpp>
#include <string>

#include "engine/scene/component.h"

namespace ui {

// The canvas settings before raising, and which parts the highlight added.
struct GuideChangeData {
  bool isCreateCanvas = false;
  bool isCreateGraphic = false;
  std::string oldSortingLayerName;
  int OldSortingOrder = 0;
  bool OldOverrideSorting = false;
};
BOOST_DESCRIBE_STRUCT(GuideChangeData, (), (isCreateCanvas, isCreateGraphic, oldSortingLayerName, OldSortingOrder,
                                            OldOverrideSorting))

class GuideHeightLightComponent : public engine::Component {
 public:
  static constexpr const char* kSortingLayer = "Guide";

  int order = 1;
  GuideChangeData status;
  bool RunGuide = false;

  void SetHeightLight();
  void ClearGuide();
  bool IsRaised() const { return raised_; }

  BOOST_DESCRIBE_CLASS(GuideHeightLightComponent, (engine::Component), (order, RunGuide), (), ())

 protected:
  void OnEnabled() override { RunGuide = true; }
  void OnFrame() override;

 private:
  bool raised_ = false;
};

// Fills the UI element base's guide slots with this highlight.
void RegisterGuideHighlightSlots();

}  // namespace ui
