#pragma once
// The side promotion panel of a scene: a more-games tab in the corner that leads to the
// more-apps page and, once the catalogue has the pictures of all four icon units, a strip of
// four promoted-app icons that open the promoted app when touched. Everything hangs under one
// node named "SIDE_ADS" in the scene's layer; nothing static holds any of it.
namespace eng {
class Node;
}  // namespace eng

class NuvikCrossAdsSide {
  public:
    NuvikCrossAdsSide() = delete;

    enum Position { LEFT = 0, TOP = 1, BOTTOM = 2 };

    static void add(eng::Node* layer, int position, int z);
    static void setZOrder(eng::Node* layer, int z);
    static void setVisible(eng::Node* layer, bool visible);
    static int getZOrder(eng::Node* layer);
    static bool isVisible(eng::Node* layer);
};
