#pragma once
// PreloadManager: warms up the resources listed in "PreloadResourcesData" before play, one item a frame.
//
// Object templates are instantiated the row's number of times and parked in the scene-object pool, so that the
// first use takes a recycled instance instead of loading; other resources are loaded once and their reference
// given back at once, which leaves them cached with count 0 and listed as unused for the unload policy.
//
// The run lives on its own persistent scene object "[PreloadManager]", which destroys itself when the run
// ends. Progress (items done, items in all) and completion go to the static chains, which outlive the run;
// callers remove their own handlers.
//
// A StartLoad while a run is going on adds to the end of that run the items it does not hold yet (by resource
// name): the counters go on from where they are and one routine works through the whole queue, so no item is
// loaded twice and progress never runs backwards.
//
// Main thread only.

#include <boost/describe/class.hpp>
#include <memory>
#include <vector>

#include "engine/scene/component.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "resources/preload_resources_data.h"

namespace res {

class PreloadManager : public engine::Component {
 public:
  using Row = std::shared_ptr<PreloadResourcesDataGenerate>;
  static constexpr const char* c_ObjectName = "[PreloadManager]";

  static inline engine::Multicast<int, int> progressCallBack;
  static inline engine::Multicast<> completedCallBack;

  int count = 0;       // items queued for the run
  int currentNum = 0;  // items taken so far
  std::vector<Row> queueRes;

  // Queues the extra rows (whatever their "UseLoad"), then the table's rows that have "UseLoad", and starts;
  // the first item is done before this returns. Throws when the table cannot be read.
  static void StartLoad(const std::vector<Row>& otherResList = {});
  // The current run's component; a new persistent object when there is none.
  static PreloadManager* Instance();
  // The current run's component, or null; never makes one.
  static PreloadManager* Existing() { return instance.Get(); }

  void Prepare(const std::vector<Row>& otherResList);
  void RunCallBack();
  void Destroy();
  bool IsRunning() const { return running_; }

  BOOST_DESCRIBE_CLASS(PreloadManager, (engine::Component), (), (), ())

 private:
  engine::Routine LoadQueue();
  static void LoadItem(const PreloadResourcesDataGenerate& item);

  static inline engine::Ref<PreloadManager> instance;
  bool running_ = false;
};

}  // namespace res
