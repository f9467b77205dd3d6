#include "app/SceneMenuSeam.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

// TODO(menu): return SceneMenu::scene() once menus/SceneMenu lands.
eng::Scene* SceneMenuSeam::makeSceneMenu() {
    eng::Scene* scene = eng::Scene::create();
    scene->setName("SceneMenu");
    eng::Layer* layer = eng::Layer::create();
    layer->setTag(1);
    scene->addChild(layer);
    return scene;
}
