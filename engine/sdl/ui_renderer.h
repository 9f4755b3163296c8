#pragma once
// UiRenderer: draws the world's canvases over whatever is already in the framebuffer: images with their
// sprites, raw images with their textures, and texts with the desktop's font, in the draw list's order. The 3D
// texts of the world come first, below every canvas: each at the point the main camera sees its object at,
// its letters as high as a line of it looks from there.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/glyph_atlas.h"
#include "engine/sdl/quad_batch.h"
#include "engine/sdl/render_targets.h"
#include "engine/sdl/texture_cache.h"
#include "engine/sdl/ui_draw_list.h"
#include "engine/ui/ui_graphic.h"

namespace engine {
class World;
class Text;
}  // namespace engine

namespace engine::sdl {

class UiRenderer {
 public:
  // Without a font (none installed) texts are not drawn; that is logged once.
  UiRenderer(TextureCache& textures, std::unique_ptr<FontFace> font);

  // Draws the UI of a `screen_w` x `screen_h` screen into the `viewport` of the framebuffer now bound.
  void Draw(const World& world, float screen_w, float screen_h, const PixelRect& viewport);
  std::size_t LastItemCount() const { return items_.size(); }
  // Where raw images find the cameras' render targets they show.
  void SetRenderTargets(RenderTargets* targets) { targets_ = targets; }

 private:
  void DrawText(const UiDrawItem& item, const Text& text, float raster_scale);
  void DrawWorldTexts(const World& world, const Rect& screen, float raster_scale);
  // The atlas of a text's font: the face of its font asset once opened, else the default (null without one).
  GlyphAtlas* AtlasFor(const Text& text);

  TextureCache& textures_;
  RenderTargets* targets_ = nullptr;
  std::unique_ptr<GlyphAtlas> atlas_;
  std::string default_path_;
  // By font file; a file that gives no face maps to null and the default draws.
  std::map<std::string, std::unique_ptr<GlyphAtlas>, std::less<>> font_atlases_;
  std::map<std::string, std::string, std::less<>> font_files_;  // the file of a font asset, by its file list
  QuadBatch batch_;
  std::vector<UiDrawItem> items_;
  Text world_text_;  // the look of the 3D text being drawn
};

}  // namespace engine::sdl
