/*
 * Turns the collected UI items and the world's 3D texts into quads of one shared batch. Draw
 * collects the items, opens the batch, adds the world texts, then walks the items in order and
 * closes the batch; both sorts of text end in DrawText, which takes its glyphs from the atlas
 * AtlasFor picks. Quads are in screen units while glyphs are made in framebuffer pixels, so a
 * raster scale is passed along to convert between the two.
 */
#include "engine/sdl/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_graphic.h"

namespace engine::sdl {

UiRenderer::UiRenderer(TextureCache& textures, std::unique_ptr<FontFace> font) : textures_(textures) {
  if (font) {
    default_path_ = font->Path();
    atlas_ = std::make_unique<GlyphAtlas>(std::move(font));
    // Queued quads hold texture coordinates into the atlas as it is now, so they must be drawn
    // before it starts over. The hook keeps `this`: the renderer has to stay at one address while
    // its atlases live.
    atlas_->SetBeforeStartOver([this] { batch_.Flush(); });
  } else {
    Debug::LogWarning("desktop: no font found; texts are not drawn (install fonts-wqy-microhei)");
  }
}

void UiRenderer::Draw(const World& world, float screen_w, float screen_h, const PixelRect& viewport) {
  CollectUiDrawList(world, {0, 0, screen_w, screen_h}, items_);
  batch_.Begin(screen_w, screen_h, viewport);
  // Framebuffer pixels per screen unit, from the heights alone: a viewport 1920 high for a screen
  // of 960 gives 2. A screen without height gets 1 instead of a division by zero.
  const float raster_scale = screen_h > 0 ? static_cast<float>(viewport.height) / screen_h : 1;
  DrawWorldTexts(world, {0, 0, screen_w, screen_h}, raster_scale);
  for (const UiDrawItem& item : items_) {
    const Color color = item.graphic->color;
    switch (item.kind) {
      case UiItemKind::Image: {
        const auto* image = dynamic_cast<const Image*>(item.graphic);
        GlTextureRef tex = image ? textures_.Get(TextureCache::Source::Sprite, image->sprite) : textures_.White();
        Rect r = item.rect;
        float u1 = 1;
        if (image && image->preserveAspect && !image->sprite.empty() && tex.width > 0 && tex.height > 0) {
          // The largest rectangle of the sprite's shape that fits, centred.
          const float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
          // A 200x100 texture in a 100x100 box has aspect 2: w = min(100, 200) = 100 and h = 50,
          // and the quad moves in by 25 vertically.
          const float w = std::min(r.width, r.height * aspect), h = w / aspect;
          r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
        }
        if (image && image->type == ImageType::Filled) {
          // Filled from the left edge.
          const float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
          // Width and right-hand u shrink together, so the sprite is cut off rather than squeezed.
          // This follows the aspect fit, so the fraction is of the fitted rectangle: 0.25 of a
          // width of 200 draws 50 units.
          r.width *= f;
          u1 = f;
        }
        batch_.Add(r, 0, 0, u1, 1, color, tex.name, SampleMode::Rgba, item.clip);
        break;
      }
      case UiItemKind::RawImage: {
        const auto& raw = static_cast<const RawImage&>(*item.graphic);
        // The locked pointer keeps the render texture alive while its target is looked up; an
        // expired or unset one falls through to the ordinary textures below.
        if (const auto shown = raw.renderTexture.lock()) {
          // A render target's rows run bottom up: its top edge is v = 1. Not drawn into yet: nothing to show.
          GpuTarget* target = targets_ ? targets_->Find(shown.get()) : nullptr;
          if (!target) break;
          const Rect uv = raw.uvRect;
          batch_.Add(item.rect, uv.x, uv.y + uv.height, uv.x + uv.width, uv.y, color, target->color.Get(),
                     SampleMode::Rgba, item.clip);
          break;
        }
        GlTextureRef tex = raw.textureAsset ? textures_.ForAsset(raw.textureAsset)
                                            : textures_.Get(TextureCache::Source::Texture, raw.texture);
        const Rect uv = raw.uvRect;
        // uvRect counts v from the bottom, while these textures have their top row at v = 0, hence
        // the flip: y = 0 with height 0.25 becomes v 0.75 to 1, the lowest quarter.
        batch_.Add(item.rect, uv.x, 1 - (uv.y + uv.height), uv.x + uv.width, 1 - uv.y, color, tex.name,
                   SampleMode::Rgba, item.clip);
        break;
      }
      case UiItemKind::Text:
        DrawText(item, static_cast<const Text&>(*item.graphic), raster_scale);
        break;
    }
  }
  batch_.End();
}

namespace {

// Depth first, parents before children. An inactive object ends the walk for its whole subtree.
// The pointers are borrowed from the components, so they hold only while the world is left
// unchanged.
void FindTextMeshes(const SceneObject& object, std::vector<const TextMesh*>& out) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& c : object.Components())
    if (auto* t = dynamic_cast<const TextMesh*>(c.get()); t && t->IsActiveAndEnabled() && !t->text.empty())
      out.push_back(t);
  for (const SceneObject* child : object.GetPlacement().Children()) FindTextMeshes(*child, out);
}

}  // namespace

void UiRenderer::DrawWorldTexts(const World& world, const Rect& screen, float raster_scale) {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  std::vector<const TextMesh*> texts;
  for (const SceneObject* root : world.RootObjects()) FindTextMeshes(*root, texts);
  for (const TextMesh* mesh : texts) {
    const SceneObject& o = mesh->Owner();
    if ((camera->cullingMask & (1 << (o.Layer() & 31))) == 0) continue;
    const Vector3 at = o.GetPlacement().Position();
    const Vector3 p = camera->WorldToScreenPoint(at);
    if (p.z <= 0) continue;  // behind the camera
    const float line = mesh->characterSize * static_cast<float>(mesh->fontSize) / 10;
    // Projecting a second point one line higher measures the letters on screen, perspective
    // included: p.y = 300 and top.y = 324 give 24. The step follows the camera's up, so the
    // object's own rotation does not change the height.
    const Vector3 top = camera->WorldToScreenPoint(at + camera->GetPlacement().Up() * line);
    const float pixels = std::abs(top.y - p.y);
    if (pixels < 1) continue;
    const int lines = 1 + static_cast<int>(std::count(mesh->text.begin(), mesh->text.end(), '\n'));
    const float w = screen.width * 4, h = pixels * 1.25f * static_cast<float>(lines);
    // The anchor's number is split into a 3x3 grid, which relies on the enumerators running row by
    // row from the top left. Value 5 gives column 2, row 1: the box ends at p.x and is centred on
    // p.y. Since y grows upwards, row 0 puts the box's top edge at the point.
    const int column = static_cast<int>(mesh->anchor) % 3, row = static_cast<int>(mesh->anchor) / 3;
    const float x = column == 0 ? p.x : column == 1 ? p.x - w / 2 : p.x - w;
    const float y = row == 0 ? p.y - h : row == 1 ? p.y - h / 2 : p.y;
    world_text_.text = mesh->text;
    world_text_.fontSize = static_cast<int>(std::lround(pixels));
    world_text_.alignment = mesh->anchor;
    world_text_.richText = false;
    world_text_.color = mesh->color;
    UiDrawItem item;
    item.kind = UiItemKind::Text;
    item.rect = {x, y, w, h};
    item.clip = screen;
    // The item only points at world_text_, which the next mesh overwrites, so it has to be drawn
    // within this turn of the loop.
    item.graphic = &world_text_;
    DrawText(item, world_text_, raster_scale);
  }
}

// Two caches work in turn: a file list leads to a path, and a path to an atlas. Assets that
// resolve to the same file therefore share one atlas. A font asset set on the text wins over a
// font name.
GlyphAtlas* UiRenderer::AtlasFor(const Text& text) {
  std::shared_ptr<const Font> asset = text.fontAsset;
  if (!asset && !text.font.empty()) asset = Resources::Load<Font>(text.font);
  if (!asset) return atlas_.get();
  std::string list;
  // The newline after each name keeps different lists apart: "a", "bc" and "ab", "c" would
  // otherwise give the same key.
  for (const auto& f : asset->Files()) list += f + "\n";
  auto file = font_files_.find(list);
  if (file == font_files_.end()) {
    std::string path = asset->FindFile();
    if (path.empty()) Debug::LogWarning("desktop: the font " + asset->Name() + " names no installed font file");
    // An empty path is stored as well, so a failed search is neither repeated nor logged again for
    // this list.
    file = font_files_.emplace(list, std::move(path)).first;
  }
  const std::string& path = file->second;
  if (path.empty() || path == default_path_) return atlas_.get();
  auto it = font_atlases_.find(path);
  if (it == font_atlases_.end()) {
    std::unique_ptr<GlyphAtlas> atlas;
    std::string error;
    if (auto face = FontFace::Open(path, error)) {
      atlas = std::make_unique<GlyphAtlas>(std::move(face));
      atlas->SetBeforeStartOver([this] { batch_.Flush(); });
    } else {
      Debug::LogWarning("desktop: " + error);
    }
    it = font_atlases_.emplace(path, std::move(atlas)).first;
  }
  return it->second ? it->second.get() : atlas_.get();
}

void UiRenderer::DrawText(const UiDrawItem& item, const Text& text, float raster_scale) {
  if (text.text.empty()) return;
  GlyphAtlas* atlas = AtlasFor(text);
  if (!atlas) return;
  // Laid out and rasterised at the framebuffer's own resolution, so that glyphs stay sharp. The box is already
  // scaled with its element; the letters follow the same scale, so a shrinking window shrinks its texts too.
  const TextRaster placed = PlaceText(item.rect, item.scale, text.fontSize, raster_scale);
  if (placed.pixel_size <= 0) return;
  const float k = raster_scale;
  TextStyle style;
  style.pixel_size = placed.pixel_size;
  style.alignment = text.alignment;
  style.rich_text = text.richText;
  style.color = text.color;
  std::vector<PlacedGlyph> glyphs = LayoutText(text.text, placed.rect, style, *atlas);
  for (const PlacedGlyph& pg : glyphs) {
    // If Get has to start the atlas over, the hook flushes the earlier quads first, and this
    // glyph's coordinates already belong to the new contents.
    const AtlasGlyph g = atlas->Get(pg.codepoint, style.pixel_size);
    if (g.width == 0 || g.height == 0) continue;
    // Back from pixels to screen units. With pen.y 100, bearing_y 10, height 14 and k = 2 the quad
    // starts at (100 - 4) / 2 = 48 and is 7 high.
    const Rect quad{(pg.pen.x + static_cast<float>(g.bearing_x)) / k,
                    (pg.pen.y + static_cast<float>(g.bearing_y - g.height)) / k, static_cast<float>(g.width) / k,
                    static_cast<float>(g.height) / k};
    batch_.Add(quad, g.u0, g.v0, g.u1, g.v1, pg.color, atlas->Texture(), SampleMode::Coverage, item.clip);
  }
}

}  // namespace engine::sdl
