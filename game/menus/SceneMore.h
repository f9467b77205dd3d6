#pragma once
// The maker's catalogue of apps, a web page shown in the platform's web view over a white
// screen. A turning loader stands in until the page has loaded. A link the player follows goes
// to the platform (browser or store) and the page starts again from its beginning; an address
// with the exit marker, or the back key, returns to the main menu.
#include <memory>
#include <string>

#include "engine/core/Layer.h"

namespace eng {
class Scene;
class Sprite;
class WebView;
}  // namespace eng

class SceneMore : public eng::Layer {
  public:
    static eng::Scene* scene();

    // The failed load's alert, in the run's language (GlobalVar::language).
    struct FailedTexts {
        std::string title, message;
    };
    static FailedTexts failedTexts(int language);

    ~SceneMore() override;

    bool init() override;
    void onEnter() override;
    virtual void keyPressed(int keyCode);
    virtual void keyReleased(int keyCode);

    void exit();
    void finish();
    // The web view's events. The navigation handler answers whether the view may go on.
    bool onPageNavigate(eng::WebView& view, const std::string& address);
    void onPageLoaded(eng::WebView& view, const std::string& address);
    void onPageFailed(eng::WebView& view, const std::string& address);

    eng::Sprite* loader = nullptr;
    // The native view lives outside the scene graph; the scene owns it and drops it to take it
    // off the screen at once.
    std::unique_ptr<eng::WebView> pageView;
    bool leaving = false;
    std::string pageAddress;
    bool pageLoaded = false;
    // The last load failed: the loader turns with no page, and a tap leaves for the menu (a
    // child on a tablet has no back key; once the alert has gone there was no way out by touch).
    bool pageFailed = false;

  private:
    bool hasExitMarker(const std::string& address) const;
};
