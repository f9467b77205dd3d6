#pragma once
// The browser backend: the desktop backend's window, renderer, input and mixer on the page's
// canvas, with the frame loop handed to the browser (one callback per display frame, paced to
// the director's frame interval) and the tab's visibility as the background and foreground
// notices.
#include <memory>

#include "engine/core/Backend.h"
#include "engine/headless/LaunchOptions.h"
#include "engine/sdl/SdlBackend.h"

namespace eng {

class WebBackend : public Backend {
  public:
    // The canvas's window; nullptr when there is none. Its renderer and mixer come in prepareStep().
    static std::unique_ptr<Backend> create(const LaunchOptions& options);

    const char* name() const override { return "web"; }
    Size windowSize() const override { return inner_->windowSize(); }
    Prepared prepareStep() override { return inner_->prepareStep(); }
    // Hands the loop to the browser and never comes back to the caller.
    int run() override;
    // The window's present; the page counts the frames that reached the canvas (kbPresent).
    void present(const DrawList& list) override;
    // The tab hidden or shown again: the background or foreground notice.
    void setHidden(bool hidden);

  private:
    explicit WebBackend(std::unique_ptr<SdlBackend> inner) : inner_(std::move(inner)) {}
    static void tick(void* self);

    std::unique_ptr<SdlBackend> inner_;
    double lastMs_ = 0;
};

}  // namespace eng
