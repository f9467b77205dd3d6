#pragma once
// A full-screen promotion of one promoted app pushed over the running scene: the unit's picture
// filling the screen, a pulsing install button that opens the promoted app and a close button;
// the back key closes it too. The caller's callback runs when it closes, or at once when there
// is nothing to show.
#include <functional>

#include "engine/core/Scene.h"
#include "engine/core/Size.h"

namespace eng {
class ImageButton;
class Node;
}  // namespace eng

class NuvikCrossAdsInterstitial : public eng::Scene {
  public:
    using Callback = std::function<void(eng::Node* sender)>;

    static Callback _closeAdsCallback;

    static bool isLoaded();
    static void showInterstitial(Callback callback);
    static Callback getEmptyCallback();
    static NuvikCrossAdsInterstitial* scene();

    ~NuvikCrossAdsInterstitial() override;
    virtual bool init();

    void ButtonCloseCallback(eng::Node* sender);
    void ButtonInstallCallback(eng::Node* sender);
    void keyPressed(int code);

    eng::ImageButton* installButton = nullptr;
    eng::ImageButton* closeButton = nullptr;

    // The picture's scale: the view's width over the picture's when `fillWidth` (a tablet, or
    // an exact-fit view), else the heights; 1 for an empty picture.
    static float pictureScale(eng::Size view, eng::Size picture, bool fillWidth);

    // Back to the values at process start (tests).
    static void reset();

  private:
    // A close pops this scene once; a second close in the same frame (back key and button
    // together) must not pop the scene underneath as well.
    bool closed_ = false;
};
