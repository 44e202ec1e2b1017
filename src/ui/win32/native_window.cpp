// Windows: the shared parts of the native windows.
#include "ui/win32/native_window.h"

#include <vector>

#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// The vertical dots per inch of the screen, read afresh on each call; it falls back to 96 when no
// screen context is got or a non-positive value comes back, so the scaling below never divides by
// zero.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  // The context is released only when one was got.
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The program's icon (resource 1); the system's application icon when the program has none.
HICON ProgramIcon() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  return icon ? icon : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
}

// Every other enabled top-level window of the thread, disabled while a modal window lives.
struct DisabledOthers {
  // The one window left enabled: the modal window itself.
  HWND modal;
  std::vector<HWND> disabled;
  // EnumThreadWindows visits the current thread's top-level windows. The lambda captures nothing,
  // so it converts to the callback pointer, and the object reaches it through the LPARAM.
  explicit DisabledOthers(HWND m) : modal(m) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM self) -> BOOL {
          auto* me = reinterpret_cast<DisabledOthers*>(self);
          // Only visible, enabled windows are disabled and remembered, so windows that were
          // already hidden or disabled keep that state afterwards.
          if (hwnd != me->modal && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            me->disabled.push_back(hwnd);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
  }
  // A remembered window destroyed while the modal window ran is skipped by IsWindow.
  ~DisabledOthers() {
    for (HWND hwnd : disabled)
      if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
};

}  // namespace

// By the time this runs, the derived parts are gone. Messages sent while the window is destroyed
// here reach NativeWindow::OnMessage, not an override.
NativeWindow::~NativeWindow() { Destroy(); }

// DestroyWindow leads to WM_NCDESTROY, whose handling in Procedure already clears hwnd_. The
// assignment keeps it null even when DestroyWindow fails.
void NativeWindow::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

bool NativeWindow::Create(const wchar_t* className, const std::string& title, DWORD style,
                          int innerWidth, int innerHeight) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A class already registered, by an earlier window of the same class, is reused as it is.
  if (!GetClassInfoExW(instance, className, &wc)) {
    // Cleared again so nothing the failed lookup wrote reaches the registration.
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &NativeWindow::Procedure;
    wc.hInstance = instance;
    wc.hIcon = ProgramIcon();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc)) return false;
  }
  // The 96-dpi inner size is scaled to the screen and grown by the frame and caption of `style`,
  // so w and h are the outer size. At 144 dpi, 360 by 130 becomes 540 by 195 before the frame is
  // added.
  RECT r{0, 0, ToScreen(innerWidth), ToScreen(innerHeight)};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Centred across, a third of the way down: on a 1920 by 1080 screen a 600 by 300 window goes to
  // (660, 260).
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 3;
  // `this` travels as the creation parameter and Procedure stores it on WM_NCCREATE. hwnd_ is
  // therefore set during this call, and success is read back through it.
  CreateWindowExW(0, className, Widen(title).c_str(), style, x, y, w, h, nullptr, nullptr, instance,
                  this);
  return hwnd_ != nullptr;
}

LRESULT NativeWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK NativeWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no object below and get the system's default
  // handling.
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = self->OnMessage(message, wParam, lParam);
  // WM_NCDESTROY is a window's last message. After the object has handled it, the link is cut both
  // ways, so the object sees no window and stray messages see no object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

// Destroying the window also ends RunModal's loop, which runs only while IsWindow holds.
void ModalWindow::OnButton(int) { Destroy(); }

LRESULT ModalWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Enter and Escape, turned into WM_COMMAND with IDOK or IDCANCEL by IsDialogMessageW in
  // RunModal, come through here like a click.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    OnButton(LOWORD(wParam));
    return 0;
  }
  // Returning 0 keeps the default handling from destroying the window; OnButton decides instead.
  if (message == WM_CLOSE) {
    OnButton(IDCANCEL);
    return 0;
  }
  return NativeWindow::OnMessage(message, wParam, lParam);
}

// MulDiv rounds to nearest: at 120 dpi, 13 becomes 16, and FromScreen turns 16 back into 13.
int ToScreen(int pixels96) { return MulDiv(pixels96, ScreenDpi(), 96); }
int FromScreen(int screenPixels) { return MulDiv(screenPixels, 96, ScreenDpi()); }

// The caller owns the created font; the stock GUI font is the fallback.
HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfMessageFont);
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT CreateUiFont(const UiFont& font, HFONT like) {
  LOGFONTW lf{};
  // With a readable `like`, lf starts as its copy; otherwise it starts zeroed, with
  // DEFAULT_CHARSET.
  if (!like || !GetObjectW(like, sizeof lf, &lf)) lf.lfCharSet = DEFAULT_CHARSET;
  // Points become pixels, negative to ask for character height: 12 points at 96 dpi give -16. A
  // size of 0 or less counts as 9 points.
  lf.lfHeight = -MulDiv(font.Size > 0 ? font.Size : 9, ScreenDpi(), 72);
  lf.lfWidth = 0;
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
  if (font.Charset) lf.lfCharSet = static_cast<BYTE>(*font.Charset);
  std::wstring face = Widen(font.Name);
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

// The id travels in the HMENU parameter, which for a child window is its control id.
HWND AddControl(HWND parent, const wchar_t* className, const std::string& text, DWORD style, int id,
                int x, int y, int width, int height, HFONT font) {
  HWND control = CreateWindowExW(0, className, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                 ToScreen(x), ToScreen(y), ToScreen(width), ToScreen(height),
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  // The caller keeps ownership of the font and must keep it alive as long as the control uses it.
  if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

std::string WindowText(HWND hwnd) {
  // One extra character makes room for the terminator. The string is then cut to the count
  // actually copied; an empty text gives "".
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return Narrow(text);
}

void PumpMessages() {
  MSG msg;
  // PeekMessageW never waits, so the loop ends as soon as the queue is empty.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The end of the program is the run's to decide; the request stays for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ModalWindow::RunModal(HWND focus) {
  HWND window = Handle();
  if (!window) return;
  // `others` lives until RunModal returns, so the other windows are enabled again only after the
  // modal window is gone.
  DisabledOthers others(window);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  if (focus) SetFocus(focus);
  MSG msg;
  while (IsWindow(window)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // On 0 (WM_QUIT) the request is posted again for the outer loop. On -1 (error) the modal loop
    // simply ends.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // IsDialogMessageW handles Tab between WS_TABSTOP controls, Enter and Escape; a message it
    // handled is not dispatched again.
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace z5
