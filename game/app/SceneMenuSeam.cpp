/*
 * Forwards to the menu's own factory, keeping its include here.
 */
#include "app/SceneMenuSeam.h"

#include "menus/SceneMenu.h"

eng::Scene* SceneMenuSeam::makeSceneMenu() {
    return SceneMenu::scene();
}
