#pragma once
// An editor tool: on creation rewrites the word list `maskDataBaseName` as one word a line, each word followed
// by ",", into the data folder at `savePath`. Registered only by the tools (RegisterUIToolTypes), never by the
// game, since it writes below the data folder.

#include <boost/describe/class.hpp>
#include <string>

#include "engine/scene/component.h"

namespace ui {

class MaskWordMakeTool : public engine::Component {
 public:
  std::string maskDataBaseName = "MaskWordData";
  std::string savePath = "/Resources/Data/NameWorld/MaskWordData3.txt";
  std::string maskDataBase;  // the source text, its commas made full-width

  // The rewrite; false when the file was not written (a name outside the manifest throws, as every load).
  bool Make();

  BOOST_DESCRIBE_CLASS(MaskWordMakeTool, (engine::Component), (maskDataBaseName, savePath), (), ())

 protected:
  void OnCreated() override { Make(); }
};

}  // namespace ui
