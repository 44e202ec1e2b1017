// What the window tests do with windows on the screen: pictures of them, keys typed at them, their
// texts read through the windows themselves (also those of another process).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace z5::test {

// The folder of the pictures: Z5_SCREENSHOTS, else the current one.
std::string PictureFolder();
// The pixels of `window` as the screen shows it (24-bit rows from the bottom), and the header of
// a BMP file of them.
std::string Pixels(HWND window, BITMAPINFOHEADER& info);
// A picture of `window` as the screen shows it, kept as PictureFolder()\`name`.bmp; returns its
// pixels.
std::string Picture(HWND window, const std::string& name);
// Types keys as the keyboard would: each virtual-key code pressed and released.
void Type(const std::vector<WORD>& keys);
// A text's lines, split at CR LF.
std::vector<std::string> Lines(const std::string& text);
// The text of a window or control as UTF-8, asked of the window itself (WM_GETTEXT), so that the
// contents of another process's edit control are read as well.
std::string ControlText(HWND window);

// The visible top-level window of class `className` that process `pid` shows, or null.
HWND WindowOf(DWORD pid, const wchar_t* className);
// Every visible top-level window of process `pid` as text, one line a window ("window CLASS
// \"TITLE\""), then one a child control ("  ID CLASS \"TEXT\"", a progress bar with its position
// and range), the lines of a text of several lines below it: what window_list.exe prints.
std::string DescribeWindows(DWORD pid);

}  // namespace z5::test
