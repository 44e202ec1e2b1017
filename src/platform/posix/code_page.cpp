// Linux: code pages through iconv.
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "platform/text.h"

namespace z5 {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// 65001 gets iconv's "UTF-8" name, and any other number becomes "CP" plus its decimal digits, so
// 936 asks iconv for "CP936". Whether that name opens depends on the C library's iconv.
std::string IconvName(int number) {
  if (number == 65001) return "UTF-8";
  return "CP" + std::to_string(number);
}

iconv_t Open(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  return cd;
}

// iconv_open reports failure as (iconv_t)-1, not as a null handle.
bool Invalid(iconv_t cd) { return cd == reinterpret_cast<iconv_t>(-1); }

// Runs iconv over `in`; on a byte sequence it cannot convert, writes `replacement`, skips
// `skip(pos)` bytes and goes on.
template <typename Skip>
Converted Run(iconv_t cd, std::string_view in, std::string_view replacement, Skip skip) {
  Converted out;
  // The reservation is an estimate of 1.5 output bytes per input byte; the string still grows past
  // it when needed.
  out.Text.reserve(in.size() * 3 / 2 + 4);
  // Resets the descriptor's shift state, since a descriptor is reused across calls.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t pos = 0;
  char buf[4096];
  while (pos < in.size()) {
    char* inp = const_cast<char*>(in.data() + pos);
    size_t inleft = in.size() - pos;
    char* outp = buf;
    size_t outleft = sizeof buf;
    size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
    // errno is read at once because the append below may allocate and overwrite it.
    int err = errno;
    out.Text.append(buf, static_cast<size_t>(outp - buf));
    // iconv moves inp forward, so the bytes it consumed are in.size() - inleft, even on an error.
    pos = in.size() - inleft;
    if (rc != static_cast<size_t>(-1)) continue;
    // E2BIG only means the 4096-byte buffer filled up: its output is already appended, and the
    // loop resumes from the new pos.
    if (err == E2BIG) continue;
    // EILSEQ: an invalid sequence here; EINVAL: a sequence cut at the end of the input.
    out.Text.append(replacement);
    ++out.Replaced;
    pos += skip(pos);
    // After a bad sequence the state is reset so the skipped bytes leave no partial shift state
    // behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

// Both descriptors carry conversion state and are used from const methods, so every conversion
// takes the mutex.
struct CodePage::Impl {
  std::mutex lock;
  iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t from_utf8 = reinterpret_cast<iconv_t>(-1);
};

CodePage::CodePage(int number) : number_(number), impl_(std::make_unique<Impl>()) {
  if (IsUtf8()) return;
  impl_->to_utf8 = Open("UTF-8", IconvName(number));
  impl_->from_utf8 = Open(IconvName(number), "UTF-8");
  // A throwing constructor never runs the destructor, so any descriptor that did open is closed
  // here before the throw.
  if (Invalid(impl_->to_utf8) || Invalid(impl_->from_utf8)) {
    if (!Invalid(impl_->to_utf8)) iconv_close(impl_->to_utf8);
    if (!Invalid(impl_->from_utf8)) iconv_close(impl_->from_utf8);
    throw std::invalid_argument("unknown code page " + std::to_string(number));
  }
}

CodePage::~CodePage() {
  if (!Invalid(impl_->to_utf8)) iconv_close(impl_->to_utf8);
  if (!Invalid(impl_->from_utf8)) iconv_close(impl_->from_utf8);
}

// Only the to-UTF-8 direction is opened as a test; the constructor also needs the reverse one.
bool CodePage::IsKnown(int number) {
  if (number == 65001) return true;
  iconv_t cd = Open("UTF-8", IconvName(number));
  if (Invalid(cd)) return false;
  iconv_close(cd);
  return true;
}

Converted CodePage::SystemToUtf8(std::string_view ansi) const {
  std::lock_guard guard(impl_->lock);
  // Each unconvertible byte becomes one replacement character, so two bad bytes give two.
  return Run(impl_->to_utf8, ansi, kReplacementUtf8, [](size_t) { return size_t{1}; });
}

Converted CodePage::SystemFromUtf8(std::string_view utf8) const {
  std::lock_guard guard(impl_->lock);
  // The skip covers a whole UTF-8 sequence, so one unconvertible character yields one "?". A
  // length of 0 from Utf8SequenceLength still advances by one byte, so the loop always moves
  // forward.
  return Run(impl_->from_utf8, utf8, "?", [utf8](size_t pos) {
    size_t n = Utf8SequenceLength(utf8, pos);
    return n == 0 ? size_t{1} : n;
  });
}

size_t CodePage::SystemCharLength(std::string_view ansi, size_t pos) const {
  // Try the shortest prefix that converts as one whole character.
  std::lock_guard guard(impl_->lock);
  // In a double-byte code page a lone lead byte fails as incomplete (EINVAL), so the loop tries a
  // length of 2, which converts and is returned.
  for (size_t len = 1; len <= 4 && pos + len <= ansi.size(); ++len) {
    iconv(impl_->to_utf8, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(ansi.data() + pos);
    size_t inleft = len;
    char buf[16];
    char* outp = buf;
    size_t outleft = sizeof buf;
    if (iconv(impl_->to_utf8, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) &&
        inleft == 0)
      return len;
    // A sequence that is invalid, not merely cut short, counts as a single byte.
    if (errno == EILSEQ) return 1;
  }
  // Also reached when the text ends before a complete character or nothing converts within 4
  // bytes.
  return 1;
}

}  // namespace z5
