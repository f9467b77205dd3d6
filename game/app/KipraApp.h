#pragma once
// The application object: exactly one, created by the program's entry before the first frame.
// It has no state of its own; start-up fixes the 1024 x 768 design resolution, fills the shared
// size values, prepares sound and the protected store and runs the splash.
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Size.h"

class KipraApp : public eng::Application {
  public:
    static constexpr float kDesignWidth = 1024;
    static constexpr float kDesignHeight = 768;
    static constexpr const char* kTitle = "Kipra Bendera";

    // The entry's factory: makes the one application object and logs that it did.
    static std::unique_ptr<eng::Application> create();

    // Releases the running scenes while the engine's tables they use still exist.
    ~KipraApp() override;

    eng::SurfaceAttributes surfaceAttributes() const override;
    // The run's language and view, the protected store's key, the catalogue, the splash's jingle
    // and its font, the settings store: each a piece of its own.
    std::vector<std::function<void()>> startPieces() override;
    bool onStart() override;
    void onBackground() override;
    void onForeground() override;

    // Steps 1 to 6 of start-up alone (view, frame interval, design resolution, shared sizes);
    // tests run them for several window shapes.
    static void setUpView();

  private:
    enum Part { kLanguageAndView, kUserData, kCatalogue, kJingle, kFont, kStore, kParts };
    // Runs one part of the start unless it has run.
    void startPart(Part part);
    unsigned partsDone_ = 0;
};
