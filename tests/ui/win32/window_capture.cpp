/*
 * Captures windows into pixels and BMP files, presses keys, and reads window texts by sending
 * messages to the windows. Pixels copies the screen area under a window's rectangle through a
 * memory bitmap into 24-bit rows from the bottom, and Picture writes them with a file header into
 * PictureFolder. WindowsOf collects one process's visible top-level windows; WindowOf picks one of
 * them by class, and DescribeWindows expands each with its child controls, using ControlText and
 * Lines.
 */
#include "window_capture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/win32/wide_text.h"

namespace z5::test {

std::string PictureFolder() {
  const char* folder = std::getenv("Z5_SCREENSHOTS");
  // A variable that is set but empty counts as unset.
  return folder && *folder ? folder : ".";
}

std::string Pixels(HWND window, BITMAPINFOHEADER& info) {
  RECT r{};
  EXPECT_TRUE(GetWindowRect(window, &r));
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The copy is taken from the screen, so anything covering the window is captured as well.
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  info = {sizeof info, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Each row is padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to
  // 304.
  const int stride = (w * 3 + 3) & ~3;
  std::string pixels(static_cast<size_t>(stride * h), '\0');
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

std::string Picture(HWND window, const std::string& name) {
  BITMAPINFOHEADER info;
  std::string pixels = Pixels(window, info);
  // The pixel data starts right after the two headers, 14 + 40 = 54 bytes into the file.
  BITMAPFILEHEADER file{0x4D42,
                        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof info + pixels.size()),
                        0, 0, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof info)};
  std::ofstream out(std::filesystem::path(Widen(PictureFolder() + "\\" + name + ".bmp")),
                    std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  EXPECT_TRUE(out.good()) << name;
  return pixels;
}

void Type(const std::vector<WORD>& keys) {
  for (WORD key : keys) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    // The pause gives the target time to handle each press before the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\nb" gives "a" and "b"; a trailing CR LF adds one empty line, and an empty text gives a
  // single empty line.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string ControlText(HWND window) {
  DWORD_PTR length = 0;
  // A hung window gives up to 5 seconds to answer, then an empty text, so the caller is never
  // blocked for good.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return "";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  // The buffer has room for the terminating null, and `copied` does not count it, so the resize
  // trims it.
  text.resize(copied);
  return Narrow(text);
}

namespace {

std::string ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return Narrow(name);
}

// The visible top-level windows of process `pid`, in the system's order (the topmost first).
std::vector<HWND> WindowsOf(DWORD pid) {
  // The search state travels through the LPARAM because the callback lambda captures nothing.
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s.pid && IsWindowVisible(hwnd)) s.found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

HWND WindowOf(DWORD pid, const wchar_t* className) {
  for (HWND window : WindowsOf(pid))
    if (ClassOf(window) == Narrow(className)) return window;
  return nullptr;
}

std::string DescribeWindows(DWORD pid) {
  std::string out;
  for (HWND window : WindowsOf(pid)) {
    out += "window " + ClassOf(window) + " \"" + ControlText(window) + "\"\n";
    EnumChildWindows(
        window,
        [](HWND child, LPARAM p) -> BOOL {
          std::string& out = *reinterpret_cast<std::string*>(p);
          const std::string className = ClassOf(child);
          const std::vector<std::string> lines = Lines(ControlText(child));
          out += "  " + std::to_string(GetDlgCtrlID(child)) + " " + className;
          // A progress bar shows its position and its upper limit; a one-line text goes on the
          // control's line, and a text of several lines is listed indented below it.
          if (className == "msctls_progress32") {
            out += " " + std::to_string(SendMessageW(child, PBM_GETPOS, 0, 0)) + " of " +
                   std::to_string(SendMessageW(child, PBM_GETRANGE, FALSE, 0));
          } else if (lines.size() == 1) {
            out += " \"" + lines[0] + "\"";
          }
          out += "\n";
          if (lines.size() > 1)
            for (const std::string& line : lines) out += "    " + line + "\n";
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
  }
  return out;
}

}  // namespace z5::test
