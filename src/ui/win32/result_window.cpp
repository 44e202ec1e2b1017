// Windows: the result window.
#include "ui/win32/result_window.h"

#include "ui/result_layout.h"

namespace z5 {

ResultWindow::ResultWindow(const std::string& title, const std::string& okCaption, LineView lines)
    : textFont_(CreateMessageFont()) {
  if (!Create(kResultWindowClass, title, WS_OVERLAPPEDWINDOW, kResultWindowWidth,
              kResultWindowHeight))
    return;
  std::string text;
  // A multi-line edit control breaks lines at CRLF; no separator follows the last line.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  // Both controls start at the origin; Layout moves them to their real places.
  txtLog_ =
      AddControl(Handle(), L"EDIT", text,
                 WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_TABSTOP,
                 kResultTextId, 0, 0, kResultWindowWidth, kResultWindowHeight - kResultButtonHeight,
                 textFont_.Get());
  cmdOK_ = AddControl(Handle(), L"BUTTON", okCaption, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 0, 0,
                      kResultButtonWidth, kResultButtonHeight, textFont_.Get());
  // Any WM_SIZE from creation arrived before the controls existed, when Layout returns at once, so
  // the first layout happens here.
  RECT inner;
  GetClientRect(Handle(), &inner);
  Layout(SIZE_RESTORED, inner.right, inner.bottom);
}

void ResultWindow::Font(const UiFont& font) {
  if (!Handle()) return;
  // chosenFont_ keeps the font alive for both controls. The dialog font supplies the character set
  // when `font` names none.
  chosenFont_.Reset(CreateUiFont(font, textFont_.Get()));
  for (HWND control : {txtLog_, cmdOK_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(chosenFont_.Get()), TRUE);
}

void ResultWindow::RunModal() {
  if (!Handle()) return;
  // Focus starts on OK, so Enter closes the window at once.
  ModalWindow::RunModal(cmdOK_);
}

LRESULT ResultWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // wParam carries the kind of size change, and lParam the inner width and height in screen
      // pixels.
      Layout(wParam, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // The smallest outer size the user can drag to: the button plus 40 across and plus 80 down,
      // at 96 dpi, scaled to the screen.
      limits->ptMinTrackSize.x = ToScreen(kResultButtonWidth + 40);
      limits->ptMinTrackSize.y = ToScreen(kResultButtonHeight + 80);
      return 0;
    }
  }
  // The button, Enter, Escape and the close box all close the window.
  return ModalWindow::OnMessage(message, wParam, lParam);
}

void ResultWindow::Layout(WPARAM sizeKind, int innerWidth, int innerHeight) {
  // Controls not made yet, or Create failed.
  if (!txtLog_ || !cmdOK_) return;
  WindowState state = sizeKind == SIZE_MINIMIZED   ? WindowState::Minimized
                      : sizeKind == SIZE_MAXIMIZED ? WindowState::Maximized
                                                   : WindowState::Normal;
  // The layout's twips are counted at 96 dots per inch; the screen may have more.
  auto layout = LayoutResultWindowPixels(state, FromScreen(innerWidth), FromScreen(innerHeight),
                                         kResultButtonWidth, kResultButtonHeight);
  // With no layout, the controls stay where they are.
  if (!layout) return;
  auto place = [](HWND control, const ControlRect& r) {
    MoveWindow(control, ToScreen(r.Left), ToScreen(r.Top), ToScreen(r.Width), ToScreen(r.Height),
               TRUE);
  };
  // MoveWindow's TRUE repaints each control at its new place.
  place(txtLog_, layout->txtLog);
  place(cmdOK_, layout->cmdOK);
}

}  // namespace z5
