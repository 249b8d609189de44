#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "platform/framebuffer.h"
#include "platform/posix/instance_socket.h"
#include "platform/posix/real_clock.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/presentation.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_place.h"
#include "platform/sdl/window_raise.h"

namespace pw::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kWindowTitle[] = "BUSINESS PLANWICK 6.0";
// The 640 x 350 screen at the 4:3 shape of the monitor it was drawn for; on a display more
// than three times as large the window starts at a whole multiple of this.
constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 720;

constexpr int kAudioRate = 44100;
constexpr int16_t kToneAmplitude = 6000;
// How long the audio device stays open after a tone, in case another follows soon; an open
// device keeps a thread feeding silence, so it is closed once the program idles after that.
constexpr auto kAudioLinger = std::chrono::seconds(2);

int64_t NanosSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - start).count();
}

class SdlBackend final : public Backend, public Video, public Input, public Speaker {
 public:
  SdlBackend(TextLog& log, Terminal& terminal, sdl::ScaleMode scale_mode,
             sdl::PresentMode present_mode, int64_t day_offset, bool video_driver_chosen,
             WindowPlaceFile place_file)
      : terminal_(terminal),
        clock_(day_offset),
        platform_{*this, *this, clock_, *this, log, terminal},
        scale_mode_(scale_mode),
        present_mode_(present_mode),
        video_driver_chosen_(video_driver_chosen),
        place_file_(std::move(place_file)) {}

  ~SdlBackend() override {
    if (place_file_.own && !place_file_.path.empty()) RemoveFile(place_file_.path);
    if (sdl_ == nullptr) return;
    DestroyWindow();
    CloseAudio();
    sdl_->SDL_Quit();
  }

  Platform& Get() override { return platform_; }

  // ---- Video ----

  int Open(Framebuffer& fb) override {
    if (window_ != nullptr) Close();
    if (!LoadSdl()) {
      // As when a program linked with a missing library is started.
      std::fprintf(stderr, "%s\n", load_failure_.c_str());
      throw Halt{127};
    }
    if (!video_ready_) {
      if (sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("no display");
      // With no display SDL falls back to drivers that show nothing; that is no graphics
      // hardware to us, unless the user picked such a driver on purpose.
      const std::string driver = sdl_->SDL_GetCurrentVideoDriver();
      if ((driver == "offscreen" || driver == "dummy") && !video_driver_chosen_) {
        sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::fprintf(stderr, "planwick: no display to open a window on\n");
        return -2;
      }
      video_ready_ = true;
    }
    // Where the last window of the suite was, this program's or another's, when it is known.
    if (const auto place = sdl::ReadWindowPlace(place_file_.path)) {
      window_w_ = place->width;
      window_h_ = place->height;
      fullscreen_ = place->fullscreen;
      placed_ = OnADisplay(*place);
      if (placed_) {
        window_x_ = place->x;
        window_y_ = place->y;
      }
    }
    if (window_w_ == 0) InitialWindowSize();
    // On a high-DPI display the drawable has the display's own pixels, so the picture is scaled
    // once, by us, instead of again by the desktop.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI |
                         (fullscreen_ && !placed_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const int x = placed_ ? window_x_ : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = placed_ ? window_y_ : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    window_ = sdl_->SDL_CreateWindow(kWindowTitle, x, y, window_w_, window_h_, flags);
    if (window_ == nullptr) return Fail("cannot create the window");
    if (placed_) {
      // A new window's place is where the desktop puts its frame; moved now that the frame is
      // known, the window itself stands where the last one stood. Made full screen only then,
      // it goes back there when it leaves full screen.
      sdl_->SDL_SetWindowPosition(window_, window_x_, window_y_);
      if (fullscreen_ && sdl_->SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        fullscreen_ = false;
    }
    SetIcon();
    // The window's own framebuffer, unless SDL has none for this display.
    if (present_mode_ == sdl::PresentMode::kFramebuffer &&
        sdl_->SDL_GetWindowSurface(window_) == nullptr) {
      present_mode_ = sdl::PresentMode::kRenderer;
    }
    if (present_mode_ == sdl::PresentMode::kRenderer) {
      renderer_ = sdl_->SDL_CreateRenderer(window_, -1, 0);
      if (renderer_ == nullptr) return Fail("cannot create a renderer");
      texture_ =
          sdl_->SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  Framebuffer::kWidth, Framebuffer::kHeight);
      if (texture_ == nullptr) return Fail("cannot create the screen texture");
      sdl_->SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
    sdl_->SDL_StartTextInput();
    // A second start in this folder brings this window to the front.
    if (calls_ == nullptr) calls_ = std::make_unique<sdl::WindowCalls>(*sdl_);
    calls_->Start(WindowCallListener(platform_.Config()), window_);

    fb_ = &fb;
    shown_generation_ = 0;
    dirty_ = true;
    cursor_shown_ = -1;
    Present();
    return 0;
  }

  void Close() override {
    if (window_ != nullptr) {
      if (!fullscreen_) NoteWindowedPlace();
      // The window that opens next, in this program or in the one it starts, opens here.
      if (placed_)
        sdl::WriteWindowPlace(place_file_.path,
                              {window_x_, window_y_, window_w_, window_h_, fullscreen_});
    }
    DestroyWindow();
    fb_ = nullptr;
    buttons_down_ = 0;
    buttons_latched_ = 0;
    pairer_ = sdl::KeyPairer{};
  }

  bool IsOpen() const override { return window_ != nullptr; }

  void Present() override {
    if (window_ == nullptr || fb_ == nullptr) return;
    const uint64_t generation = fb_->Generation();
    if (generation == shown_generation_ && !dirty_) return;
    if (renderer_ == nullptr) {
      PresentOnSurface(generation);
      return;
    }
    if (generation != shown_generation_) {
      screen_fresh_ = false;
      sharp_fresh_ = false;
      shown_generation_ = generation;
    }
    dirty_ = false;
    int out_w = 0, out_h = 0;
    OutputSize(out_w, out_h);
    const sdl::Layout layout = sdl::LayoutFor(scale_mode_, out_w, out_h);
    SDL_Texture* source = layout.linear ? SharpPicture(layout) : nullptr;
    if (source == nullptr) {
      if (!screen_fresh_) UploadScreen();
      source = texture_;
    }
    const SDL_Rect dest{layout.view.x, layout.view.y, layout.view.w, layout.view.h};
    sdl_->SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_->SDL_RenderClear(renderer_);
    sdl_->SDL_RenderCopy(renderer_, source, nullptr, &dest);
    sdl_->SDL_RenderPresent(renderer_);
  }

  // ---- Input ----

  bool KeyPressed() override {
    Refresh();
    // With no window a line typed at the terminal (or the end of its input) is a key.
    if (keys_.empty() && window_ == nullptr && terminal_.InputReady(0)) ReadTerminalLine();
    return !keys_.empty();
  }

  KeyStroke ReadKey() override {
    for (;;) {
      Refresh();
      if (!keys_.empty()) return PopKey();
      if (window_ == nullptr) return ReadTerminalKey();
      SettleAudio();
      SDL_Event event;
      if (sdl_->SDL_WaitEvent(&event) != 0) Handle(event);
    }
  }

  bool MouseReset() override {
    // The driver's reset leaves the pointer hidden and forgets earlier presses.
    cursor_wanted_ = false;
    buttons_latched_ = 0;
    return true;
  }

  void MouseShow() override { cursor_wanted_ = true; }
  void MouseHide() override { cursor_wanted_ = false; }

  MouseState MouseRead() override {
    Refresh();
    MouseState state;
    state.buttons = static_cast<uint16_t>(buttons_down_ | buttons_latched_);
    buttons_latched_ = 0;
    if (window_ != nullptr) {
      // The pointer comes in the window's units, which a high-DPI display makes larger than
      // the drawable's pixels that the picture is laid out in.
      int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
      sdl_->SDL_GetWindowSize(window_, &win_w, &win_h);
      OutputSize(out_w, out_h);
      const int x = win_w > 0 ? static_cast<int>(int64_t{pointer_x_} * out_w / win_w) : 0;
      const int y = win_h > 0 ? static_cast<int>(int64_t{pointer_y_} * out_h / win_h) : 0;
      sdl::WindowToScreen(sdl::LayoutFor(scale_mode_, out_w, out_h).view, x, y, screen_x_,
                          screen_y_);
    }
    state.x = static_cast<int16_t>(screen_x_);
    state.y = static_cast<int16_t>(screen_y_);
    return state;
  }

  uint32_t IdleWait(uint32_t max_passes) override {
    max_passes = std::max<uint32_t>(max_passes, 1);
    const auto start = SteadyClock::now();
    const int64_t budget_ns = static_cast<int64_t>(max_passes) * kIdlePassNs;
    // Only input that arrives during this call ends the wait early: what was already queued is
    // the caller's to look at, and counting it would turn the caller's loop into a spin.
    const uint64_t arrivals_before = arrivals_;
    Refresh();
    if (arrivals_ == arrivals_before) {
      SettleAudio();
      for (;;) {
        const int64_t remaining_ns = budget_ns - NanosSince(start);
        if (remaining_ns <= 0) break;
        if (window_ == nullptr) {
          // The terminal's keyboard ends the wait as a window's would. Input that has ended
          // brings nothing more, so the wait is slept out, and a caller that waits in a loop
          // for a key the input will never give keeps the machine idle.
          if (!terminal_.InputReady(static_cast<int>(
                  std::min<int64_t>((remaining_ns + 999'999) / 1'000'000, INT_MAX))))
            continue;
          if (!terminal_.InputEnded()) break;
          std::this_thread::sleep_for(std::chrono::nanoseconds(remaining_ns));
          continue;
        }
        const int timeout_ms =
            static_cast<int>(std::min<int64_t>((remaining_ns + 999'999) / 1'000'000, INT_MAX));
        SDL_Event event;
        if (sdl_->SDL_WaitEventTimeout(&event, timeout_ms) != 0) {
          Handle(event);
          Refresh();
          if (arrivals_ != arrivals_before) break;
        }
      }
    }
    const int64_t passes = NanosSince(start) / kIdlePassNs;
    return static_cast<uint32_t>(std::clamp<int64_t>(passes, 1, max_passes));
  }

  // ---- Speaker ----

  void Tone(int hz, int duration_ms) override {
    if (duration_ms <= 0) return;
    if (hz > 0 && OpenAudio()) {
      std::vector<int16_t> samples(static_cast<size_t>(kAudioRate) *
                                   static_cast<size_t>(duration_ms) / 1000);
      // A square wave: the level flips every half period, kept exact over the whole tone by
      // counting half periods in units of 1 / (2 * hz) of a sample.
      const int64_t step = 2 * static_cast<int64_t>(std::min(hz, kAudioRate / 2));
      int64_t phase = 0;
      int16_t level = kToneAmplitude;
      for (int16_t& sample : samples) {
        sample = level;
        phase += step;
        if (phase >= kAudioRate) {
          phase -= kAudioRate;
          level = static_cast<int16_t>(-level);
        }
      }
      sdl_->SDL_ClearQueuedAudio(audio_device_);
      sdl_->SDL_QueueAudio(audio_device_, samples.data(),
                           static_cast<Uint32>(samples.size() * sizeof(int16_t)));
      sdl_->SDL_PauseAudioDevice(audio_device_, 0);
    }
    clock_.Delay(duration_ms);
    last_tone_end_ = SteadyClock::now();
  }

 private:
  // Finds SDL the first time a window or a tone is needed, and sets how it is to behave; false,
  // with load_failure_ saying why, when the system has no usable SDL.
  bool LoadSdl() {
    if (sdl_ != nullptr) return true;
    if (!load_failure_.empty()) return false;
    sdl_ = sdl::LoadSdl(load_failure_);
    if (sdl_ == nullptr) return false;
    // Signals keep their ordinary meaning; the window's close button alone asks us to end.
    sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The programs have a screen saver of their own; let the desktop's run too.
    sdl_->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    sdl_->SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    sdl_->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window's surface is the display server's own shared memory (XShm), not a texture of a
    // GL renderer, which would bring a software GL stack to a machine without a GPU.
    sdl_->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
  }

  int Fail(const char* what) {
    std::fprintf(stderr, "planwick: %s: %s\n", what, sdl_->SDL_GetError());
    DestroyWindow();
    return -2;  // graphics hardware not detected
  }

  void DestroyWindow() {
    if (calls_ != nullptr) calls_->Stop();
    if (sharp_ != nullptr) sdl_->SDL_DestroyTexture(sharp_);
    if (texture_ != nullptr) sdl_->SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) sdl_->SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) sdl_->SDL_DestroyWindow(window_);
    sharp_ = nullptr;
    scaler_.reset();
    surface_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  // The size of what the picture is laid out in: the drawable's pixels, which a high-DPI display
  // makes more than the window's units.
  void OutputSize(int& out_w, int& out_h) {
    out_w = out_h = 0;
    if (renderer_ != nullptr) {
      sdl_->SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    } else if (SDL_Surface* surface = sdl_->SDL_GetWindowSurface(window_)) {
      out_w = surface->w;
      out_h = surface->h;
    }
  }

  // Writes the frame into the window's framebuffer: the whole of it after the window changed
  // (or was uncovered), otherwise only the view rows that show a changed screen row, and hands
  // the display server just those rows.
  void PresentOnSurface(uint64_t generation) {
    SDL_Surface* surface = sdl_->SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const sdl::Layout layout = sdl::LayoutFor(scale_mode_, surface->w, surface->h);
    bool whole = dirty_ || surface != surface_;
    if (scaler_ == nullptr || !(scaler_->layout() == layout)) {
      scaler_ = std::make_unique<sdl::SharpScaler>(layout);
      whole = true;
    }
    surface_ = surface;
    if (whole) sdl_->SDL_FillRect(surface, nullptr, 0);
    if (SDL_MUSTLOCK(surface) && sdl_->SDL_LockSurface(surface) != 0) return;
    rects_.clear();
    if (whole) {
      DrawViewRows(surface, 0, layout.view.h);
    } else {
      for (const auto& [first, end] : sdl::ChangedRows(*fb_, shown_generation_)) {
        int top = 0, bottom = 0;
        scaler_->ViewRows(first, end, top, bottom);
        DrawViewRows(surface, top, bottom);
      }
    }
    if (SDL_MUSTLOCK(surface)) sdl_->SDL_UnlockSurface(surface);
    if (whole) {
      sdl_->SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      sdl_->SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
    shown_generation_ = generation;
    dirty_ = false;
  }

  // Draws the view rows [top, bottom) where they lie inside the surface, and notes their
  // rectangle for the display server.
  void DrawViewRows(SDL_Surface* surface, int top, int bottom) {
    const sdl::ViewRect& view = scaler_->layout().view;
    sdl::ViewRect part;
    part.x = std::max(0, -view.x);
    part.y = std::max(top, -view.y);
    part.w = std::min(view.w, surface->w - view.x) - part.x;
    part.h = std::min(bottom, surface->h - view.y) - part.y;
    if (part.w <= 0 || part.h <= 0) return;
    const SDL_Rect rect{view.x + part.x, view.y + part.y, part.w, part.h};
    const int bytes = surface->format->BytesPerPixel;
    uint8_t* at = static_cast<uint8_t*>(surface->pixels) +
                  static_cast<ptrdiff_t>(rect.y) * surface->pitch +
                  static_cast<ptrdiff_t>(rect.x) * bytes;
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
      scaler_->Draw(*fb_, part, at, surface->pitch);
    } else {
      // A display of another depth or order: drawn as 0xAARRGGBB, then converted.
      scratch_.resize(static_cast<size_t>(part.w) * static_cast<size_t>(part.h));
      scaler_->Draw(*fb_, part, scratch_.data(), part.w * 4);
      sdl_->SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), part.w * 4,
                              format, at, surface->pitch);
    }
    rects_.push_back(rect);
  }

  void UploadScreen() {
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
      colours[i] = 0xFF000000u | IndexToRgb(*fb_, static_cast<uint8_t>(i));
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl_->SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < Framebuffer::kHeight; ++y) {
      const uint8_t* src = fb_->Row(y);
      auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < Framebuffer::kWidth; ++x) dst[x] = colours[src[x] & 0x0F];
    }
    sdl_->SDL_UnlockTexture(texture_);
    screen_fresh_ = true;
  }

  // The window's first size: 960 x 720, or a whole multiple of it on a display more than three
  // times as large, so that it opens at a useful size on a high-resolution display too.
  void InitialWindowSize() {
    int scale = 1;
    SDL_Rect usable{};
    if (sdl_->SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = std::max(1, std::min(usable.w / kInitialWidth, usable.h / kInitialHeight) * 2 / 3);
    }
    window_w_ = kInitialWidth * scale;
    window_h_ = kInitialHeight * scale;
  }

  // Takes the window's place and size while it is not full screen, after the events that tell
  // of the desktop's latest moves.
  void NoteWindowedPlace() {
    sdl_->SDL_PumpEvents();
    sdl_->SDL_GetWindowPosition(window_, &window_x_, &window_y_);
    sdl_->SDL_GetWindowSize(window_, &window_w_, &window_h_);
    placed_ = true;
  }

  // Whether a window at `place` would show its top on one of the displays there are now: a
  // place on a display since unplugged, or on another desktop's, is left to the desktop.
  bool OnADisplay(const sdl::WindowPlace& place) {
    const int top_x = place.x + place.width / 2;
    const int displays = sdl_->SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
      SDL_Rect bounds{};
      if (sdl_->SDL_GetDisplayBounds(i, &bounds) != 0) continue;
      if (top_x >= bounds.x && top_x < bounds.x + bounds.w && place.y >= bounds.y &&
          place.y < bounds.y + bounds.h)
        return true;
    }
    return false;
  }

  // The package's icon on the window, for the desktop's task bar and window switcher.
  void SetIcon() {
    if (icon_.pixels.empty()) icon_ = sdl::LoadWindowIcon();
    if (icon_.pixels.empty()) return;
    SDL_Surface* surface = sdl_->SDL_CreateRGBSurfaceFrom(
        icon_.pixels.data(), icon_.width, icon_.height, 32, icon_.width * 4, 0x00FF0000u,
        0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (surface == nullptr) return;
    sdl_->SDL_SetWindowIcon(window_, surface);
    sdl_->SDL_FreeSurface(surface);
  }

  // The sharp picture at the view's own size, drawn by the scaler and shown pixel for pixel;
  // redrawn only when the screen or the view changed. Null when no texture that large can be
  // had, and the plain screen is enlarged instead.
  SDL_Texture* SharpPicture(const sdl::Layout& layout) {
    if (scaler_ == nullptr || !(scaler_->layout() == layout)) {
      if (sharp_ != nullptr) sdl_->SDL_DestroyTexture(sharp_);
      sharp_ = sdl_->SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, layout.view.w, layout.view.h);
      if (sharp_ == nullptr) {
        scaler_.reset();
        return nullptr;
      }
      sdl_->SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeNearest);
      scaler_ = std::make_unique<sdl::SharpScaler>(layout);
      sharp_fresh_ = false;
    }
    if (!sharp_fresh_) {
      void* pixels = nullptr;
      int pitch = 0;
      if (sdl_->SDL_LockTexture(sharp_, nullptr, &pixels, &pitch) != 0) return nullptr;
      scaler_->Draw(*fb_, pixels, pitch);
      sdl_->SDL_UnlockTexture(sharp_);
      sharp_fresh_ = true;
    }
    return sharp_;
  }

  void ToggleFullscreen() {
    if (window_ == nullptr) return;
    const bool want = !fullscreen_;
    if (!want) {
      sdl_->SDL_SetWindowFullscreen(window_, 0);
    } else {
      NoteWindowedPlace();
      if (sdl_->SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    }
    fullscreen_ = want;
    dirty_ = true;
  }

  // What every input call does first: show the latest frame, settle the pointer, take events.
  void Refresh() {
    Present();
    ApplyCursor();
    Pump();
    Present();
  }

  void ApplyCursor() {
    if (window_ == nullptr) return;
    const int wanted = cursor_wanted_ ? 1 : 0;
    if (wanted == cursor_shown_) return;
    sdl_->SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
    cursor_shown_ = wanted;
  }

  void Pump() {
    if (!video_ready_) return;
    SDL_Event event;
    while (sdl_->SDL_PollEvent(&event) != 0) Handle(event);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        throw Halt{0};
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            throw Halt{0};
          case SDL_WINDOWEVENT_FOCUS_LOST:
            buttons_down_ = 0;  // the release may go to another window
            break;
          default:
            dirty_ = true;  // exposed, resized, shown, restored ...
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        screen_fresh_ = false;
        sharp_fresh_ = false;
        dirty_ = true;
        break;
      case SDL_KEYDOWN: {
        // Alt+Enter belongs to the window, as in the emulators: the program never sees it.
        if (sdl::IsFullscreenToggle(event.key.keysym.sym, event.key.keysym.mod)) {
          if (event.key.repeat == 0) ToggleFullscreen();
          break;
        }
        const size_t before = keys_.size();
        pairer_.OnKeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                          keys_);
        if (keys_.size() != before) ++arrivals_;
        break;
      }
      case SDL_TEXTINPUT: {
        const size_t before = keys_.size();
        pairer_.OnText(event.text.text, keys_);
        if (keys_.size() != before) ++arrivals_;
        break;
      }
      case SDL_MOUSEMOTION:
        pointer_x_ = event.motion.x;
        pointer_y_ = event.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int bit = event.button.button == SDL_BUTTON_LEFT    ? 1
                        : event.button.button == SDL_BUTTON_RIGHT ? 2
                                                                  : 0;
        pointer_x_ = event.button.x;
        pointer_y_ = event.button.y;
        if (bit == 0) break;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          buttons_down_ |= bit;
          buttons_latched_ |= bit;
          ++arrivals_;
        } else {
          buttons_down_ &= ~bit;
        }
        break;
      }
      default:
        if (calls_ != nullptr) calls_->Handle(event);
        break;
    }
  }

  KeyStroke PopKey() {
    const KeyStroke key = keys_.front();
    keys_.pop_front();
    return key;
  }

  // With no window the keyboard is the terminal's: a typed line gives its characters, then Enter.
  KeyStroke ReadTerminalKey() {
    ReadTerminalLine();
    return PopKey();
  }

  void ReadTerminalLine() {
    sdl::KeyPairer{}.OnText(terminal_.ReadLine(), keys_);
    keys_.push_back(KeyStroke{13, 28});
  }

  bool OpenAudio() {
    if (audio_device_ != 0) return true;
    if (audio_failed_) return false;
    if (!LoadSdl()) {
      audio_failed_ = true;
      return false;
    }
    if (!audio_ready_) {
      if (sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_failed_ = true;
        return false;
      }
      audio_ready_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;  // tones are queued
    audio_device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio_device_ == 0) audio_failed_ = true;  // no sound card: beeps are silent
    return audio_device_ != 0;
  }

  void CloseAudio() {
    if (audio_device_ != 0) sdl_->SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
  }

  // Called before blocking: closes the audio device once the last tone is long over.
  void SettleAudio() {
    if (audio_device_ == 0) return;
    if (SteadyClock::now() - last_tone_end_ < kAudioLinger) return;
    if (sdl_->SDL_GetQueuedAudioSize(audio_device_) != 0) return;
    CloseAudio();
  }

  Terminal& terminal_;
  RealClock clock_;
  Platform platform_;
  const sdl::ScaleMode scale_mode_;
  sdl::PresentMode present_mode_;
  const bool video_driver_chosen_;
  std::unique_ptr<sdl::SdlApi> sdl_;  // null until a window or a tone is first needed
  std::string load_failure_;          // why SDL could not be had
  // Takes a second start's calls while a window is open; it goes before SDL does.
  std::unique_ptr<sdl::WindowCalls> calls_;

  bool video_ready_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool screen_fresh_ = false;     // texture_ holds the shown frame
  SDL_Texture* sharp_ = nullptr;  // the sharp picture at the view's size
  std::unique_ptr<sdl::SharpScaler> scaler_;
  SDL_Surface* surface_ = nullptr;  // the window's framebuffer as last drawn
  std::vector<SDL_Rect> rects_;     // what the frame being presented changed in it
  std::vector<uint32_t> scratch_;
  bool sharp_fresh_ = false;
  int window_w_ = 0, window_h_ = 0;  // the window's size when it is not full screen
  int window_x_ = 0, window_y_ = 0;  // ... and its place, when placed_
  bool placed_ = false;              // the window's place is known, not left to the desktop
  const WindowPlaceFile place_file_;
  sdl::WindowIcon icon_;
  bool fullscreen_ = false;
  const Framebuffer* fb_ = nullptr;
  uint64_t shown_generation_ = 0;
  bool dirty_ = true;

  std::deque<KeyStroke> keys_;
  sdl::KeyPairer pairer_;
  uint64_t arrivals_ = 0;  // keys and button presses taken from SDL so far

  bool cursor_wanted_ = false;
  int cursor_shown_ = -1;  // -1: not yet set for this window
  int buttons_down_ = 0;
  int buttons_latched_ = 0;            // presses since the last MouseRead
  int pointer_x_ = 0, pointer_y_ = 0;  // window coordinates
  int screen_x_ = 0, screen_y_ = 0;

  bool audio_ready_ = false;
  bool audio_failed_ = false;
  SDL_AudioDeviceID audio_device_ = 0;
  SteadyClock::time_point last_tone_end_{};
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(TextLog& log, Terminal& terminal,
                                          sdl::ScaleMode scale_mode, sdl::PresentMode present_mode,
                                          int64_t day_offset, bool video_driver_chosen,
                                          WindowPlaceFile place_file) {
  return std::make_unique<SdlBackend>(log, terminal, scale_mode, present_mode, day_offset,
                                      video_driver_chosen, std::move(place_file));
}

}  // namespace pw::platform
