#pragma once
// Where the loading scene gets the main menu from. The main menu is its own scene class in
// menus/; until it is in the tree this returns an empty scene that carries the menu's name, so
// the hand-over (time, transition, name) is already what it will be.
namespace eng {
class Scene;
}

class SceneMenuSeam {
  public:
    SceneMenuSeam() = delete;
    static eng::Scene* makeSceneMenu();
};
