#include "engine/sdl/imgui_gui.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <vector>

#include "engine/ui/gui.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace engine::sdl {

// The backend itself; see the header for what it does.
class ImGuiBackend final : public GuiBackend {
 public:
  ImGuiBackend(SDL_Window* window, void* gl_context, std::string font_path);
  ~ImGuiBackend() override;

  GuiAnswer Draw(const GuiElement& element) override;

  // The window's event, for ImGui too; true when ImGui wants it to itself (the pointer is over the GUI, a field
  // has the keyboard), so the game should not see it.
  bool ProcessEvent(const SDL_Event& event);
  // Draws what this frame's GUI made, over everything else.
  void EndFrame();
  void SetScreen(const ScreenMapping& mapping) {
    mapping_ = mapping;
    screen_w_ = mapping.screen_w, screen_h_ = mapping.screen_h;
  }

 private:
  // One open level of the GUI: what ImGui was asked to begin for it, so that it gets the matching end.
  struct Layout {
    enum Kind { Window, Child, Group } kind = Window;
    bool horizontal = false;
    bool any = false;  // an item was placed on it (the next one in a row goes beside it)
  };
  static void Close(const Layout& level);
  bool BeginFrameIfNeeded();
  GuiAnswer Widget(const GuiElement& e);
  void BeforeItem();

  SDL_Window* window_;
  void* gl_context_;
  std::string font_path_;
  ScreenMapping mapping_;
  float screen_w_ = 1080, screen_h_ = 1920;
  bool started_ = false;
  bool in_frame_ = false;
  int serial_ = 0;  // element ids within a frame
  std::vector<Layout> layout_;
  std::map<int, Rect> window_rects_;  // what each engine window was last answered with
  std::string edit_;
};

namespace {

ImVec4 Tint(const ImVec4& a, const Color& b) { return {a.x * b.r, a.y * b.g, a.z * b.b, a.w * b.a}; }
ImVec4 Tint(const Color& a, const Color& b) { return Tint(ImVec4{a.r, a.g, a.b, a.a}, b); }
ImU32 Packed(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }

// True in the pass of the frame that draws: the last one.
bool IsDrawingPass() {
  const World* w = World::TryCurrent();
  if (!w) return true;
  const int passes = w->GuiPassesPerFrame();
  return passes <= 1 || w->CurrentGuiPass() == passes - 1;
}

constexpr ImGuiWindowFlags kBare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

ImGuiBackend::ImGuiBackend(SDL_Window* window, void* gl_context, std::string font_path)
    : window_(window), gl_context_(gl_context), font_path_(std::move(font_path)) {}

ImGuiBackend::~ImGuiBackend() {
  if (!started_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool ImGuiBackend::BeginFrameIfNeeded() {
  if (in_frame_) return true;
  if (!started_) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window places are the game's business, not a file's
    ImGui::StyleColorsDark();
    // Glyphs at the engine's screen scale, so that they stay sharp when shown at window size.
    const float size = 16.0f / mapping_.Scale();
    ImGui::GetStyle().ScaleAllSizes(size / 16.0f);
    if (!font_path_.empty())
      if (!io.Fonts->AddFontFromFileTTF(font_path_.c_str(), size, nullptr,
                                        io.Fonts->GetGlyphRangesChineseSimplifiedCommon()))
        Debug::LogWarning("desktop: the debug GUI cannot read its font; it uses the built-in one");
    if (io.Fonts->Fonts.empty()) {
      ImFontConfig config;
      config.SizePixels = size;
      io.Fonts->AddFontDefault(&config);
    }
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    started_ = true;
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // ImGui's display is the engine's screen; the pointer comes in window coordinates, bars included.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {screen_w_, screen_h_};
  if (io.MousePos.x != -FLT_MAX) {
    const Vector2 p = mapping_.WindowToScreen(io.MousePos.x, io.MousePos.y);
    io.MousePos = {p.x, screen_h_ - p.y};  // the GUI's y runs down
  }
  ImGui::NewFrame();
  in_frame_ = true;
  serial_ = 0;
  layout_.clear();
  return true;
}

bool ImGuiBackend::ProcessEvent(const SDL_Event& event) {
  if (!started_) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;  // releases always reach the game, so nothing stays held
  }
}

void ImGuiBackend::EndFrame() {
  if (!in_frame_) return;
  // Levels the GUI code left open are closed, so that ImGui's own stack stays sound.
  while (!layout_.empty()) {
    Close(layout_.back());
    layout_.pop_back();
  }
  ImGui::Render();
  // Drawn over the whole window with the screen where it lies in it: the display starts left of and above
  // the screen by the bars, in screen units, and one screen unit is the viewport's pixels per screen pixel.
  ImDrawData* data = ImGui::GetDrawData();
  int dw = 1, dh = 1;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const PixelRect view = mapping_.Viewport(dw, dh);
  const float k = static_cast<float>(view.width) / std::max(screen_w_, 1.0f);
  const int top = dh - view.y - view.height;
  data->DisplayPos = {-static_cast<float>(view.x) / k, -static_cast<float>(top) / k};
  data->DisplaySize = {static_cast<float>(dw) / k, static_cast<float>(dh) / k};
  data->FramebufferScale = {k, k};
  ImGui_ImplOpenGL3_RenderDrawData(data);
  in_frame_ = false;
}

void ImGuiBackend::Close(const Layout& level) {
  switch (level.kind) {
    case Layout::Window: ImGui::End(); break;
    case Layout::Child: ImGui::EndChild(); break;
    case Layout::Group: ImGui::EndGroup(); break;
  }
}

void ImGuiBackend::BeforeItem() {
  if (layout_.empty()) return;
  Layout& level = layout_.back();
  if (level.horizontal && level.any) ImGui::SameLine();
  level.any = true;
}

GuiAnswer ImGuiBackend::Draw(const GuiElement& e) {
  GuiAnswer quiet;
  quiet.value = e.value;
  quiet.scroll = e.scroll;
  quiet.rect = e.rect;
  if (!IsDrawingPass() || !BeginFrameIfNeeded()) return quiet;
  return Widget(e);
}

GuiAnswer ImGuiBackend::Widget(const GuiElement& e) {
  GuiAnswer a;
  a.value = e.value;
  a.scroll = e.scroll;
  a.rect = e.rect;
  const std::string id = "##" + std::to_string(serial_++);
  const std::string label = std::string(e.text) + id;
  const ImVec4 text_color = Tint(Tint(e.style->textColor, e.contentColor), e.color);
  const bool loose = layout_.empty() && e.rect;  // an explicit rectangle outside every window
  const ImVec2 pos = e.rect ? ImVec2{e.rect->x, e.rect->y} : ImVec2{};
  const ImVec2 size = e.rect ? ImVec2{e.rect->width, e.rect->height}
                             : ImVec2{e.options.width > 0 ? e.options.width : e.style->fixedWidth,
                                      e.options.height > 0 ? e.options.height : e.style->fixedHeight};

  switch (e.kind) {
    case GuiElementKind::Label:
    case GuiElementKind::Box: {
      if (loose) {
        ImDrawList* draw = ImGui::GetBackgroundDrawList();
        if (e.kind == GuiElementKind::Box)
          draw->AddRectFilled(pos, {pos.x + size.x, pos.y + size.y}, Packed(Tint(ImVec4{0.1f, 0.1f, 0.1f, 0.7f}, e.backgroundColor)));
        draw->AddText(nullptr, 0, {pos.x + 2, pos.y + 2}, Packed(text_color), e.text.data(), e.text.data() + e.text.size());
        return a;
      }
      BeforeItem();
      if (e.rect) ImGui::SetCursorPos(pos);
      ImGui::PushStyleColor(ImGuiCol_Text, text_color);
      if (e.style->wordWrap || e.kind == GuiElementKind::Box) ImGui::PushTextWrapPos(size.x > 0 ? ImGui::GetCursorPosX() + size.x : 0.0f);
      ImGui::TextUnformatted(e.text.data(), e.text.data() + e.text.size());
      if (e.style->wordWrap || e.kind == GuiElementKind::Box) ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
      return a;
    }
    case GuiElementKind::Button:
    case GuiElementKind::Toggle:
    case GuiElementKind::TextField:
    case GuiElementKind::TextArea: {
      if (loose) {
        ImGui::SetNextWindowPos(pos);
        ImGui::SetNextWindowSize(size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::Begin(("##loose" + id).c_str(), nullptr, kBare);
        ImGui::PopStyleVar();
      } else {
        BeforeItem();
        if (e.rect) ImGui::SetCursorPos(pos);
      }
      ImGui::PushStyleColor(ImGuiCol_Text, text_color);
      const ImVec2 item_size = size;
      if (e.kind == GuiElementKind::Button) {
        ImGui::PushStyleColor(ImGuiCol_Button, Tint(ImGui::GetStyle().Colors[ImGuiCol_Button], e.backgroundColor));
        a.pressed = ImGui::Button(label.c_str(), item_size);
        ImGui::PopStyleColor();
      } else if (e.kind == GuiElementKind::Toggle) {
        bool v = e.value;
        ImGui::Checkbox(label.c_str(), &v);
        a.value = v;
      } else {
        edit_.assign(e.text);
        bool changed;
        if (e.kind == GuiElementKind::TextField) {
          if (item_size.x > 0) ImGui::SetNextItemWidth(item_size.x);
          changed = ImGui::InputText(id.c_str(), &edit_);
        } else {
          changed = ImGui::InputTextMultiline(id.c_str(), &edit_, item_size);
        }
        if (changed) {
          if (e.maxLength >= 0 && edit_.size() > static_cast<std::size_t>(e.maxLength)) {
            // Cut at a character boundary at or below the limit.
            std::size_t cut = static_cast<std::size_t>(e.maxLength);
            while (cut > 0 && (static_cast<unsigned char>(edit_[cut]) & 0xC0) == 0x80) --cut;
            edit_.resize(cut);
          }
          a.text = edit_;
        }
      }
      ImGui::PopStyleColor();
      if (loose) ImGui::End();
      return a;
    }
    case GuiElementKind::BeginWindow: {
      const int wid = e.windowId;
      auto last = window_rects_.find(wid);
      // The game hands back what it was answered; anything else is a place it chose itself.
      if (e.rect && (last == window_rects_.end() || !(last->second == *e.rect))) {
        ImGui::SetNextWindowPos(pos);
        ImGui::SetNextWindowSize(size);
      }
      ImGui::Begin((std::string(e.text) + "###window" + std::to_string(wid)).c_str(), nullptr,
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
      const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
      a.rect = Rect{p.x, p.y, s.x, s.y};
      window_rects_[wid] = *a.rect;
      layout_.push_back({Layout::Window});
      return a;
    }
    case GuiElementKind::FocusWindow:
      ImGui::SetWindowFocus(("###window" + std::to_string(e.windowId)).c_str());
      return a;
    case GuiElementKind::BeginArea:
    case GuiElementKind::BeginScrollView: {
      const bool scroll = e.kind == GuiElementKind::BeginScrollView;
      const bool top = layout_.empty();
      if (top) {
        const ImVec2 area_size = e.rect ? size : ImVec2{screen_w_, screen_h_};
        ImGui::SetNextWindowPos(pos);
        ImGui::SetNextWindowSize(area_size);
        ImGui::Begin(("##area" + id).c_str(), nullptr,
                     (kBare & ~ImGuiWindowFlags_NoBackground) | (scroll ? 0 : ImGuiWindowFlags_NoBackground) |
                         (scroll ? ImGuiWindowFlags_AlwaysVerticalScrollbar : 0));
      } else {
        BeforeItem();
        if (e.rect) ImGui::SetCursorPos(pos);
        ImGui::BeginChild(("##child" + id).c_str(), size, false);
      }
      if (scroll) {
        a.scroll = {ImGui::GetScrollX(), ImGui::GetScrollY()};
        if (std::abs(a.scroll.y - e.scroll.y) > 0.5f) ImGui::SetScrollY(e.scroll.y), a.scroll.y = e.scroll.y;
      }
      layout_.push_back({top ? Layout::Window : Layout::Child});
      return a;
    }
    case GuiElementKind::EndArea:
    case GuiElementKind::EndScrollView:
    case GuiElementKind::EndWindow:
    case GuiElementKind::EndHorizontal:
    case GuiElementKind::EndVertical: {
      // Ends close the innermost level of their own kind; groups left open inside it close first. An end
      // without its begin is ignored.
      const bool group = e.kind == GuiElementKind::EndHorizontal || e.kind == GuiElementKind::EndVertical;
      auto it = std::find_if(layout_.rbegin(), layout_.rend(),
                             [&](const Layout& l) { return group ? l.kind == Layout::Group : l.kind != Layout::Group; });
      if (it == layout_.rend()) return a;
      const std::size_t keep = static_cast<std::size_t>(layout_.rend() - it) - 1;
      while (layout_.size() > keep) {
        Close(layout_.back());
        layout_.pop_back();
      }
      return a;
    }
    case GuiElementKind::BeginHorizontal:
    case GuiElementKind::BeginVertical:
      if (layout_.empty()) return a;  // rows and columns live inside a window or area
      BeforeItem();
      ImGui::BeginGroup();
      layout_.push_back({Layout::Group, e.kind == GuiElementKind::BeginHorizontal});
      return a;
    case GuiElementKind::Space:
      if (layout_.empty()) return a;
      if (layout_.back().horizontal) {
        BeforeItem();
        ImGui::Dummy({e.options.width, 0});
      } else {
        ImGui::Dummy({0, e.options.height});
      }
      return a;
  }
  return a;
}

DebugGui::DebugGui(SDL_Window* window, void* gl_context, std::string font_path)
    : backend_(std::make_shared<ImGuiBackend>(window, gl_context, std::move(font_path))) {
  Gui::SetBackend(backend_);
}

DebugGui::~DebugGui() {
  if (Gui::Backend() == backend_) Gui::SetBackend(nullptr);
}

bool DebugGui::ProcessEvent(const SDL_Event& event) { return backend_->ProcessEvent(event); }
void DebugGui::EndFrame() { backend_->EndFrame(); }
void DebugGui::SetScreen(const ScreenMapping& mapping) { backend_->SetScreen(mapping); }

}  // namespace engine::sdl
