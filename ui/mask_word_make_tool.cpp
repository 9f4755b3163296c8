/*
 * Brings both kinds of comma in the source list to the full-width one, so that a single split
 * finds every word, then writes the pieces out.
 */
#include "ui/mask_word_make_tool.h"

#include "engine/base/application.h"
#include "resources/resource_io_tool.h"
#include "resources/resource_manager.h"
#include "ui/mask_word.h"

namespace ui {

namespace {
constexpr std::string_view kFullWidthComma = "\xEF\xBC\x8C";  // U+FF0C
}

bool MaskWordMakeTool::Make() {
  std::optional<std::string> text = res::ResourceManager::LoadText(maskDataBaseName);
  if (!text) return false;
  res::ResourceManager::DestoryAssetsCounter(maskDataBaseName, 1);
  maskDataBase.clear();
  for (char c : *text) {
    if (c == ',') {
      maskDataBase += kFullWidthComma;
    } else {
      maskDataBase += c;
    }
  }
  std::string lines;
  // "a,b" becomes "a,\nb,\n"; a comma at the end of the source leaves an empty piece, written as a
  // line with only ",".
  for (const std::string& piece : SplitWords(maskDataBase, kFullWidthComma)) lines += piece + ",\n";
  return res::ResourceIOTool::WriteStringByFile(engine::Application::DataPath() + savePath, lines);
}

}  // namespace ui
