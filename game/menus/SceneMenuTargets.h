#pragma once
// Where the main menu's buttons lead besides learning: the parental gate, the game chooser and the
// farewell scene, and the side promotion panel it carries. Each is the factory (or adder) of a
// scene or panel that lives in another folder; a target left empty makes its button play only the
// touch sound, so the menu can run before every scene it leads to exists.
//
// Filling a target is one line in SceneMenuTargets.cpp. Tests may point a target at a probe
// scene and call reset() afterwards.
namespace eng {
class Node;
class Scene;
}  // namespace eng

class SceneMenuTargets {
  public:
    SceneMenuTargets() = delete;

    using SceneFactory = eng::Scene* (*)();
    // Adds the side promotion panel to the menu's layer.
    using PanelAdder = void (*)(eng::Node* menuLayer);

    static SceneFactory gate;         // nextScene 0, the settings behind the parental gate
    static SceneFactory gameChooser;  // nextScene 2
    static SceneFactory farewell;     // the exit panel's "later" button
    static PanelAdder sidePanel;

    // Back to the targets built into the program.
    static void reset();
};
