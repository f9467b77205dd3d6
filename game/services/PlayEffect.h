#pragma once
// An instant action that plays an effect when it runs, so a sound can sit inside a sequence.
#include <string>

#include "engine/core/actions/InstantAction.h"

class PlayEffect : public eng::InstantAction {
  public:
    static PlayEffect* create(const std::string& path, bool loop, bool directPath);

    ~PlayEffect() override;
    PlayEffect* clone() const override;
    PlayEffect* reverse() const;
    void update(float time);
    void perform() override;

    const std::string& path() const { return path_; }
    bool loop() const { return loop_; }
    bool directPath() const { return directPath_; }

  protected:
    bool initData(const std::string& path, bool loop, bool directPath);

  private:
    std::string path_;
    bool loop_ = false;
    bool directPath_ = false;
};
