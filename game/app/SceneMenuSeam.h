#pragma once
// Where the loading scene gets the main menu from: the menu is its own scene class in menus/,
// which the application shell does not otherwise depend on.
namespace eng {
class Scene;
}

class SceneMenuSeam {
  public:
    SceneMenuSeam() = delete;
    static eng::Scene* makeSceneMenu();
};
