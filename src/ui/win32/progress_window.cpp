// Windows: the progress window.
#include "ui/win32/progress_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace z5 {

namespace {
constexpr int kWidth = 460;
constexpr int kHeight = 132;
constexpr int kPicture = 72;
constexpr int kTextLeft = 104;
constexpr int kCountWidth = 80;
}  // namespace

ProgressWindow::ProgressWindow(const std::string& title) : textFont_(CreateMessageFont()) {
  if (!Create(kProgressWindowClass, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
              kWidth, kHeight))
    return;
  // This leaves 460 - 104 - 16 = 340 pixels for the text. The bar is 340 - 80 - 8 = 252 wide, and
  // the count starts at 460 - 16 - 80 = 364.
  const int textWidth = kWidth - kTextLeft - 16;
  lblMessage_ = AddControl(Handle(), L"STATIC", "Message", SS_LEFT | SS_NOPREFIX, kStatusLineId,
                           kTextLeft, 18, textWidth, 60, textFont_.Get());
  // The bar draws no text, so it gets no font.
  bar_ = AddControl(Handle(), PROGRESS_CLASSW, "", PBS_SMOOTH, kProgressBarId, kTextLeft, 90,
                    textWidth - kCountWidth - 8, 22, nullptr);
  count_ =
      AddControl(Handle(), L"STATIC", "", SS_RIGHT | SS_NOPREFIX | SS_CENTERIMAGE, kProgressCountId,
                 kWidth - 16 - kCountWidth, 90, kCountWidth, 22, textFont_.Get());
  // Both stay hidden until Progress gets a positive total.
  ShowWindow(bar_, SW_HIDE);
  ShowWindow(count_, SW_HIDE);
}

void ProgressWindow::StatusLine(const std::string& text) {
  // If Create failed, no label exists and nothing happens.
  if (!lblMessage_) return;
  SetWindowTextW(lblMessage_, L"");  // the old text may reach beyond a shorter new one
  SetWindowTextW(lblMessage_, Widen(text).c_str());
}

void ProgressWindow::StatusFont(const UiFont& font) {
  if (!lblMessage_) return;
  // statusFont_ owns the new font and keeps it alive while the label uses it. The dialog font
  // supplies the character set when `font` names none.
  statusFont_.Reset(CreateUiFont(font, textFont_.Get()));
  SendMessageW(lblMessage_, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_.Get()), TRUE);
}

void ProgressWindow::Progress(int done, int total) {
  if (!bar_) return;
  // A total of zero or less hides both controls whatever `done` is.
  if (total <= 0) {
    ShowWindow(bar_, SW_HIDE);
    ShowWindow(count_, SW_HIDE);
    return;
  }
  SendMessageW(bar_, PBM_SETRANGE32, 0, total);
  // Only the bar's position is clamped into 0..total; the text shows `done` as given, so (12, 10)
  // fills the bar and reads "12 / 10".
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(done, 0, total)), 0);
  std::wstring count = std::to_wstring(done) + L" / " + std::to_wstring(total);
  SetWindowTextW(count_, count.c_str());
  // SW_SHOWNA shows the controls without activating anything.
  ShowWindow(bar_, SW_SHOWNA);
  ShowWindow(count_, SW_SHOWNA);
}

void ProgressWindow::Busy(bool busy) {
  // busy_ serves later pointer moves through WM_SETCURSOR; the code below only covers a pointer
  // already over the window.
  busy_ = busy;
  POINT p;
  // The pointer changes at once when it is over the window, not at its next move.
  if (Handle() && GetCursorPos(&p) && WindowFromPoint(p) &&
      (WindowFromPoint(p) == Handle() || IsChild(Handle(), WindowFromPoint(p))))
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(busy ? IDC_WAIT : IDC_ARROW)));
}

LRESULT ProgressWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      return 0;  // the run goes on whatever the user does; it closes the window itself
    case WM_SETCURSOR:
      // This applies only over the client area, where the frame keeps its sizing pointers.
      // Returning TRUE stops the default handling from putting the class arrow back.
      if (busy_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The picture is drawn on the window itself; the child controls paint themselves.
      HDC dc = BeginPaint(Handle(), &ps);
      PaintPicture(dc);
      EndPaint(Handle(), &ps);
      return 0;
    }
  }
  return NativeWindow::OnMessage(message, wParam, lParam);
}

// A package with an arrow into it: the installer's own emblem.
void ProgressWindow::PaintPicture(HDC dc) {
  // A 72 by 72 box at (16, 18) in 96-dpi pixels, scaled to the screen.
  const int X = ToScreen(16), Y = ToScreen(18), W = ToScreen(kPicture), H = ToScreen(kPicture);
  // Each shape makes its own brush and pen and puts the old objects back before deleting them,
  // since a GDI object must not be deleted while it is selected.
  auto polygon = [&](COLORREF fill, COLORREF edge, int width, std::initializer_list<POINT> points) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, width, edge);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points.begin(), static_cast<int>(points.size()));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
  };
  const COLORREF edge = RGB(0x6E, 0x4A, 0x1E);
  // At 96 dpi: top = 18 + 32 = 50, bottom = 18 + 72 - 4 = 86, left = 16 + 9 = 25, right = 16 + 63
  // = 79.
  const int top = Y + H * 45 / 100, bottom = Y + H - 4, left = X + W / 8, right = X + W * 7 / 8;
  // The open lid, the package body and its darker front face.
  polygon(RGB(0xD9, 0xA4, 0x5B), edge, 2,
          {{left, top}, {X, top - H / 8}, {X + W / 3, top - H / 8}});
  polygon(RGB(0xD9, 0xA4, 0x5B), edge, 2,
          {{right, top}, {X + W - 1, top - H / 8}, {X + W * 2 / 3, top - H / 8}});
  polygon(RGB(0xD9, 0xA4, 0x5B), edge, 2,
          {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
  // The front face runs from the left side to the middle, its top edge sloping down by H/10.
  polygon(RGB(0xB9, 0x82, 0x3C), edge, 2,
          {{left, top}, {X + W / 2, top + H / 10}, {X + W / 2, bottom}, {left, bottom}});
  // The arrow that drops into the package.
  const COLORREF blue = RGB(0x2F, 0x6F, 0xD0);
  // At 96 dpi the shaft is 14 wide (7 each side) down to 30% of the height. The head is W/4 = 18
  // each side and its point reaches 52%.
  const int cx = X + W / 2, shaft = W / 10;
  polygon(blue, blue, 1,
          {{cx - shaft, Y + 2},
           {cx + shaft, Y + 2},
           {cx + shaft, Y + H * 30 / 100},
           {cx - shaft, Y + H * 30 / 100}});
  polygon(blue, blue, 1,
          {{cx - W / 4, Y + H * 30 / 100}, {cx + W / 4, Y + H * 30 / 100}, {cx, Y + H * 52 / 100}});
}

}  // namespace z5
