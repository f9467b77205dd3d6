#pragma once
// Running actions, stepped in the order they were started. A running action retains its
// target. An action started during frame f takes its first step in frame f+1 with that
// frame's delta; actions of a node that is not running wait.
namespace eng {

class Action;
class Node;

class ActionManager {
  public:
    static void add(Action* action, Node* target);
    static void remove(Action* action);
    static void removeAllOf(Node* target);
    static void removeByTag(Node* target, int tag);
    static Action* findByTag(const Node* target, int tag);
    static int countOf(const Node* target);
    static int count();
    static void step(float dt);
    static void reset();
};

}  // namespace eng
