#include "platform/win32/win32_backend.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/frame/screenshot.h"
#include "platform/sdl/window_icon.h"
#include "platform/win32/win32_beep.h"
#include "platform/win32/win32_keys.h"
#include "platform/window/window_core.h"
#include "platform/window/window_title.h"

namespace spiral {
namespace {

static_assert(vk::kCancel == VK_CANCEL && vk::kBack == VK_BACK && vk::kTab == VK_TAB &&
              vk::kClear == VK_CLEAR && vk::kReturn == VK_RETURN && vk::kShift == VK_SHIFT &&
              vk::kControl == VK_CONTROL && vk::kMenu == VK_MENU && vk::kPause == VK_PAUSE &&
              vk::kCapital == VK_CAPITAL && vk::kEscape == VK_ESCAPE && vk::kSpace == VK_SPACE &&
              vk::kPrior == VK_PRIOR && vk::kNext == VK_NEXT && vk::kEnd == VK_END &&
              vk::kHome == VK_HOME && vk::kLeft == VK_LEFT && vk::kUp == VK_UP &&
              vk::kRight == VK_RIGHT && vk::kDown == VK_DOWN && vk::kSnapshot == VK_SNAPSHOT &&
              vk::kInsert == VK_INSERT && vk::kDelete == VK_DELETE && vk::kNumpad0 == VK_NUMPAD0 &&
              vk::kMultiply == VK_MULTIPLY && vk::kAdd == VK_ADD && vk::kSubtract == VK_SUBTRACT &&
              vk::kDecimal == VK_DECIMAL && vk::kDivide == VK_DIVIDE && vk::kF1 == VK_F1 &&
              vk::kF1 + 11 == VK_F12 && vk::kNumLock == VK_NUMLOCK && vk::kScroll == VK_SCROLL &&
              vk::kLShift == VK_LSHIFT && vk::kRShift == VK_RSHIFT &&
              vk::kLControl == VK_LCONTROL && vk::kRControl == VK_RCONTROL &&
              vk::kLMenu == VK_LMENU && vk::kRMenu == VK_RMENU);

constexpr wchar_t kClassName[] = L"spiral";

// The messages other threads post to the window thread.
enum : UINT {
  kMsgFrame = WM_APP + 1,
  kMsgBeep,
  kMsgStop,
  kMsgF11,
  kMsgF12,
  kMsgTitle,
};

// An 8-bit DIB of the screen's attributes, its colour table the palette:
// GDI turns attributes into colours and scales as it draws.
struct PaletteDib {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kPaletteSize];
};

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(0, n)), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string LastError(const char* what) {
  char text[128];
  std::snprintf(text, sizeof text, "%s failed (error %lu)", what, GetLastError());
  return text;
}

// The program's icon, from its RGBA pixels; nullptr if it cannot be made.
HICON MakeIcon() {
  const IconImage icon = WindowIcon();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = icon.width;
  header.bV5Height = -icon.height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00ff0000;
  header.bV5GreenMask = 0x0000ff00;
  header.bV5BlueMask = 0x000000ff;
  header.bV5AlphaMask = 0xff000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  for (int i = 0; i < icon.width * icon.height; ++i) {
    const uint8_t* in = icon.rgba + static_cast<ptrdiff_t>(i) * 4;
    // BGRA, the colours premultiplied by their alpha as icons want.
    for (int c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<uint8_t>(in[2 - c] * in[3] / 255);
    out[i * 4 + 3] = in[3];
  }
  HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON made = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return made;
}

}  // namespace

// The window is made, drawn with GDI, fed its messages and destroyed on
// the window thread (window_core.h).
struct Win32Backend::Impl : WindowCore {
  explicit Impl(Win32Config c) : config(c) {}

  // Main thread.
  bool Prepare(std::string* why) override;
  void OpenGivenUp() override { Send(kMsgStop); }
  void Opened() override;
  void CloseAtEnd();

  // Any thread: false if the window is not there to take it.
  bool Send(UINT message);
  bool Post(Message message) override;

  // Window thread.
  bool StartUp(std::string* why) override;
  void Loop() override;
  bool ShutDown() override;
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void HandleKey(WPARAM wparam, LPARAM lparam);
  void TakeFrame();
  void Draw(HDC dc);
  void Present();
  void SwitchFullscreen();
  void SaveShown();
  void ShowTitle();

  using Note = Backend::Note;
  void SetRates(float frames_per_second, float points_per_second);  // any thread
  void SetNote(Note note, const std::string& text);                 // any thread

  const Win32Config config;

  std::atomic<HWND> window{nullptr};  // set by the window thread, read by any
  WindowTitle title;

  // Window thread only.
  std::unique_ptr<Snapshot> shown = std::make_unique<Snapshot>();
  bool shown_valid = false;
  bool due = false;  // a frame taken waits to be shown
  uint64_t present_period_us = 1000000 / 60;
  uint64_t last_present_us = 0;
  bool fullscreen = false;
  LONG_PTR windowed_style = 0;
  WINDOWPLACEMENT windowed_place{};
  HICON icon = nullptr;
  Win32Beep beep;
  PaletteDib dib{};
};

bool Win32Backend::Impl::Prepare(std::string* why) {
  if (config.into_other) {
    if (why) *why = "drawing into another program's window is not had on Windows";
    return false;
  }
  return true;
}

void Win32Backend::Impl::Opened() {
  // Started from the desktop (the Start menu, a double click), a console
  // program gets a console window of its own beside its window, which
  // shows nothing of it: the console is let go when this process is its
  // only one. From a command prompt (or under Wine from a terminal) the
  // console is shared, or not Windows', and stays.
  DWORD on_console[2];
  if (GetConsoleProcessList(on_console, 2) == 1) FreeConsole();
}

// The process ends next and takes its windows with it: the window thread
// is not waited for.
void Win32Backend::Impl::CloseAtEnd() {
  if (!Closing()) return;
  stop = true;
  Abandon();
}

bool Win32Backend::Impl::Send(UINT message) {
  HWND hwnd = window.load();
  return hwnd != nullptr && PostMessageW(hwnd, message, 0, 0) != 0;
}

bool Win32Backend::Impl::Post(Message message) {
  // In the order of Message.
  static constexpr UINT kCodes[] = {kMsgFrame, kMsgStop, kMsgF11, kMsgF12};
  return Send(kCodes[static_cast<int>(message)]);
}

bool Win32Backend::Impl::ShutDown() {
  beep.Close();
  HWND hwnd = window.exchange(nullptr);
  if (hwnd) DestroyWindow(hwnd);
  if (icon) DestroyIcon(icon);
  UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  return true;
}

bool Win32Backend::Impl::StartUp(std::string* why) {
  // Pixels are pixels: a scaled desktop does not blur the picture. Looked
  // up, as Windows before 10 has no such call.
  using SetAwareness = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
    if (auto set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiAwarenessContext"))))
      set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  icon = MakeIcon();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = &Impl::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) {
    *why = LastError("RegisterClassEx");
    return false;
  }
  const DWORD style = WS_OVERLAPPEDWINDOW;
  int scale = config.scale;
  if (scale <= 0) {
    // The largest whole scale whose window, frame and all, fits the
    // desktop's work area.
    RECT work{0, 0, kScreenWidth, kScreenHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int w = (work.right - work.left) - (frame.right - frame.left);
    const int h = (work.bottom - work.top) - (frame.bottom - frame.top);
    scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
  }
  RECT rect{0, 0, kScreenWidth * scale, kScreenHeight * scale};
  AdjustWindowRectEx(&rect, style, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, kClassName, L"spiral", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              instance, this);
  if (!hwnd) {
    *why = LastError("CreateWindowEx");
    return false;
  }
  window = hwnd;
  if (config.fullscreen) SwitchFullscreen();
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);

  dib.header.biSize = sizeof dib.header;
  dib.header.biWidth = kScreenWidth;
  dib.header.biHeight = -kScreenHeight;  // rows from the top
  dib.header.biPlanes = 1;
  dib.header.biBitCount = 8;
  dib.header.biCompression = BI_RGB;
  dib.header.biClrUsed = kPaletteSize;

  HDC dc = GetDC(hwnd);
  const int refresh = GetDeviceCaps(dc, VREFRESH);
  ReleaseDC(hwnd, dc);
  if (refresh > 1) {
    interval_ms = std::max(kShortestIntervalMs, 1000 / refresh);
    present_period_us = 1000000 / static_cast<uint64_t>(refresh);
  }
  return true;
}

void Win32Backend::Impl::Loop() {
  // The program shows its first screen at once; the window waits a little
  // for it before it shows black.
  uint64_t ask_at_us = 0;
  while (!stop) {
    const uint64_t now = NowUs();
    if (now >= ask_at_us) {
      AskForScreen();
      ask_at_us = now + present_period_us;
    }
    uint64_t wake_at = ask_at_us;
    if (due) {
      const uint64_t next = last_present_us + present_period_us;
      if (now >= next) {
        Present();
        continue;
      }
      wake_at = std::min(wake_at, next);
    }
    const DWORD timeout = static_cast<DWORD>(
        std::min<uint64_t>((wake_at - std::min(wake_at, now) + 999) / 1000, 250));
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    while (!stop && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // No TranslateMessage: the keys are read from key-down messages
      // alone, and no character message is wanted.
      DispatchMessageW(&msg);
    }
  }
}

LRESULT CALLBACK Win32Backend::Impl::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->Handle(hwnd, message, wparam, lparam);
}

LRESULT Win32Backend::Impl::Handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The close button, or Alt+F4: the program ends as at F10.
      AskToQuit();
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 is the system's: it closes the window.
      if (wparam == VK_F4 && (GetKeyState(VK_MENU) & 0x8000) != 0) break;
      HandleKey(wparam, lparam);
      return 0;
    case WM_KEYDOWN:
      HandleKey(wparam, lparam);
      return 0;
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      // F10 and Alt alone would open the window menu, and Alt with a
      // letter would ring the bell: all keys are the program's.
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_ERASEBKGND:
      return 1;  // Draw paints all of it
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Draw(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      // The pointer is hidden over a picture that fills the screen.
      if (fullscreen && LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case kMsgFrame:
      frame_sent = false;
      TakeFrame();
      return 0;
    case kMsgBeep:
      beep.Play();
      return 0;
    case kMsgStop:
      stop = true;
      return 0;
    case kMsgF11:
      SwitchFullscreen();
      return 0;
    case kMsgF12:
      SaveShown();
      return 0;
    case kMsgTitle:
      ShowTitle();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Backend::Impl::HandleKey(WPARAM wparam, LPARAM lparam) {
  const int code = static_cast<int>(wparam);
  Win32KeyState state;
  state.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  state.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  state.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  state.caps_lock = (GetKeyState(VK_CAPITAL) & 1) != 0;
  state.num_lock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  state.repeat = (lparam & (LPARAM{1} << 30)) != 0;
  // The layout's character; a dead key's has the top bit set, and counts
  // as none.
  const UINT mapped = MapVirtualKeyW(static_cast<UINT>(code), MAPVK_VK_TO_CHAR);
  const char layout_char = mapped > 0 && mapped < 128 ? static_cast<char>(mapped) : 0;
  KeyPressed(TranslateWin32Key(code, layout_char, state));
}

void Win32Backend::Impl::TakeFrame() {
  if (!TakePending([this](std::unique_ptr<Snapshot>* pending) { std::swap(*pending, shown); }))
    return;
  shown_valid = true;
  due = true;
}

void Win32Backend::Impl::Present() {
  HWND hwnd = window.load();
  due = false;
  last_present_us = NowUs();
  if (!hwnd) return;
  HDC dc = GetDC(hwnd);
  Draw(dc);
  ReleaseDC(hwnd, dc);
}

// The picture at the largest whole scale that fits the client area, in
// its middle, and the rest black; a client area smaller than the screen
// shows it shrunk, its proportions kept.
void Win32Backend::Impl::Draw(HDC dc) {
  HWND hwnd = window.load();
  RECT client;
  if (!hwnd || !GetClientRect(hwnd, &client)) return;
  const int cw = client.right, ch = client.bottom;
  if (cw <= 0 || ch <= 0) return;
  int w, h;
  const int fit = std::min(cw / kScreenWidth, ch / kScreenHeight);
  if (fit >= 1) {
    w = kScreenWidth * fit;
    h = kScreenHeight * fit;
  } else if (cw * kScreenHeight <= ch * kScreenWidth) {
    w = cw;
    h = cw * kScreenHeight / kScreenWidth;
  } else {
    h = ch;
    w = ch * kScreenWidth / kScreenHeight;
  }
  const int x = (cw - w) / 2, y = (ch - h) / 2;
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT bars[4] = {{0, 0, cw, y}, {0, y + h, cw, ch}, {0, y, x, y + h}, {x + w, y, cw, y + h}};
  for (const RECT& bar : bars)
    if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
  if (!shown_valid) {
    const RECT picture{x, y, x + w, y + h};
    FillRect(dc, &picture, black);
    return;
  }
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6 c = shown->palette[static_cast<size_t>(i)];
    dib.colours[i] = RGBQUAD{Expand6(c.b), Expand6(c.g), Expand6(c.r), 0};
  }
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
  if (w == kScreenWidth && h == kScreenHeight) {
    SetDIBitsToDevice(dc, x, y, kScreenWidth, kScreenHeight, 0, 0, 0, kScreenHeight,
                      shown->pixels.data(), info, DIB_RGB_COLORS);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, w, h, 0, 0, kScreenWidth, kScreenHeight, shown->pixels.data(), info,
                  DIB_RGB_COLORS, SRCCOPY);
  }
}

// F11: a borderless window over the whole monitor, and back to the window
// as it was.
void Win32Backend::Impl::SwitchFullscreen() {
  HWND hwnd = window.load();
  if (!hwnd) return;
  if (!fullscreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    windowed_style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    windowed_place.length = sizeof windowed_place;
    GetWindowPlacement(hwnd, &windowed_place);
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      (windowed_style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen = true;
  } else {
    SetWindowLongPtrW(hwnd, GWL_STYLE, windowed_style);
    SetWindowPlacement(hwnd, &windowed_place);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen = false;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// F12: what the window shows is what is saved.
void Win32Backend::Impl::SaveShown() {
  if (!shown_valid) return;
  const std::string saved = SaveNumberedScreenshot(shown->View());
  if (!saved.empty()) SetNote(Note::kSaved, "saved " + saved);
}

void Win32Backend::Impl::SetRates(float frames_per_second, float points_per_second) {
  if (title.SetRates(frames_per_second, points_per_second) && !Send(kMsgTitle)) title.Unsent();
}

void Win32Backend::Impl::SetNote(Note note, const std::string& text) {
  if (title.SetNote(note, text) && !Send(kMsgTitle)) title.Unsent();
}

void Win32Backend::Impl::ShowTitle() {
  const std::string text = title.Take();
  HWND hwnd = window.load();
  if (hwnd) SetWindowTextW(hwnd, Wide(text).c_str());
}

Win32Backend::Win32Backend(Win32Config config) : impl_(std::make_unique<Impl>(config)) {}

Win32Backend::~Win32Backend() {
  impl_->Close();
  // A window thread left running still uses its state.
  if (impl_->abandoned()) static_cast<void>(impl_.release());
}

bool Win32Backend::Open(std::string* why) {
  return impl_->Open(why);
}

void Win32Backend::Close() {
  impl_->Close();
}

void Win32Backend::CloseAtEnd() {
  impl_->CloseAtEnd();
}

void Win32Backend::Bind(const BackendLinks& links) {
  impl_->Bind(links);
}

void Win32Backend::Service() {
  impl_->Service();
}

void Win32Backend::Wait(int timeout_ms) {
  impl_->HandOverBeforeWait();
  impl_->waiter.Wait(timeout_ms);
}

void Win32Backend::Wake() {
  impl_->Wake();
}

void Win32Backend::PressDisplayKey(Key key) {
  impl_->PressDisplayKey(key);
}

void Win32Backend::Beep() {
  if (impl_->open()) impl_->Send(kMsgBeep);
}

void Win32Backend::ShowRates(float frames_per_second, float points_per_second) {
  if (impl_->open()) impl_->SetRates(frames_per_second, points_per_second);
}

void Win32Backend::ShowNote(Note note, const std::string& text) {
  if (impl_->open()) impl_->SetNote(note, text);
}

}  // namespace spiral
