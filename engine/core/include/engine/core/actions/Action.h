#pragma once
// Something that changes a node over time. step(dt) advances it; when it finishes it reports
// the time it did not use (the overshoot), which a sequence passes on to its next action.
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"

namespace eng {

class Node;

class Action : public RefCounted {
  public:
    static constexpr int kNoTag = -1;

    virtual void start(Node* target);
    virtual void stop();
    // Advances by dt; returns true when the action finished in this step.
    virtual bool step(float dt) = 0;
    virtual bool isDone() const { return done_; }
    // Time of the last step that was not needed to finish (0 while unfinished).
    double overshoot() const { return overshoot_; }
    // Seconds from start to finish (0 for instant actions; infinite for repeat-forever).
    virtual double totalDuration() const { return 0; }
    // A fresh, unstarted copy.
    virtual Action* clone() const = 0;
    Node* target() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

  protected:
    Node* target_ = nullptr;
    bool done_ = false;
    double overshoot_ = 0;

  private:
    int tag_ = kNoTag;
};

}  // namespace eng
