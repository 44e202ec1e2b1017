/*
 * Adapts a FormWindow so that MMTS can apply its form resources to it. Only the font is forwarded,
 * as a family and a point size.
 */
#include "driver/form_resources.h"

#include "components/localizable_window.h"

namespace z5 {

namespace {

// A window as the form-resource loader sees it.
class LoaderWindow : public LocalizableWindow {
 public:
  explicit LoaderWindow(FormWindow& window) : window_(window) {}
  void SetFormFont(const std::string& family, int points) override {
    window_.SetFont(UiFont{family, points, std::nullopt});
  }

 private:
  FormWindow& window_;
};

}  // namespace

ApplyFormResourcesFn FormResourcesOf(MMTS& mmts) {
  // The returned function holds a reference to mmts, so mmts must outlive it.
  return [&mmts](FormWindow& window) {
    LoaderWindow loaderWindow(window);
    mmts.ApplyFormResources(loaderWindow);
  };
}

}  // namespace z5
