#pragma once
// The exit dialog with a promoted app: over a dimmed screen a panel drops in with a title, the
// promoted app's picture (touch opens it), an exit button that leaves through the farewell
// scene, an install button that opens the promoted app and the caller's close button. Static
// operations and settings only; the dialog hangs under one node named "NUVIK_EXIT_ADS" in the
// caller's layer.
#include <functional>
#include <string>

#include "engine/core/Vec2.h"

namespace eng {
class Button;
class Node;
}  // namespace eng

class NuvikCrossAdsDialog {
  public:
    NuvikCrossAdsDialog() = delete;

    using Callback = std::function<void(eng::Node* sender)>;

    // -100 means "fit": the panel is scaled separately in x and y to 723 x 547 units.
    static constexpr float kFitPanel = -100.0f;

    static float _exitAdsPanelScale;
    static float _exitAdsImageScale;
    static eng::Vec2 _exitAdsPanelOffset;
    static eng::Vec2 _exitAdsImageOffset;
    static eng::Vec2 _exitAdsInstallBtnOffset;
    static eng::Vec2 _exitAdsExitBtnOffset;
    static eng::Vec2 _exitAdsCloseBtnOffset;
    static Callback _exitAdsClosedCallback;
    static bool isExitAdsShown;

    static void setExitAdsPanelScale(float scale);
    static void setExitAdsImageScale(float scale);
    static void setExitAdsPanelOffset(eng::Vec2 offset);
    static void setExitAdsImageOffset(eng::Vec2 offset);
    static void setExitAdsInstallBtnOffset(eng::Vec2 offset);
    static void setExitAdsExitBtnOffset(eng::Vec2 offset);
    static void setExitAdsCloseBtnOffset(eng::Vec2 offset);

    static bool isExitAdsLoaded();
    static bool isShowingExitAds();

    static void showExitAds(eng::Node* layer, eng::Node* panel, eng::Button* closeButton,
                            Callback closeCallback, int z);
    static void showExitAds(eng::Node* layer, const std::string& panelName, const std::string& closeName,
                            Callback closeCallback, int z);
    static void showExitAdsWithLocalCallback(eng::Node* layer, eng::Node* panel, eng::Button* closeButton,
                                             Callback closedCallback, int z);
    static void showExitAdsWithLocalCallback(eng::Node* layer, const std::string& panelName,
                                             const std::string& closeName, Callback closedCallback, int z);
    static void hideExitAds(eng::Node* layer);

    // The unit shown for the run's language: "exit_ads_id" for Indonesian, "exit_ads_en" for
    // every other language (the catalogue has those two).
    static std::string unitName();
    // The exit dialog's button picture at path in the run's language: English has its own
    // names beside the Indonesian ones ("EN_" before the file name); every other language's
    // form is found by the resource lookup in its language folder
    // (internal/de/ExitDialog/ButtonExit.png).
    static std::string buttonPicture(const std::string& path);

    // Back to the values at process start (tests).
    static void reset();
};
