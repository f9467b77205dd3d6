#pragma once
// The launcher options that name folders and settings, settled once before the game starts:
// --assets and --data-dir are made absolute (every later path is built from them, and a relative
// one would resolve under different folders in different places), and an option the game cannot
// run with is refused with one sentence that names the option and what it named (the launcher
// then exits with status 2):
//  - --set with a name that is not a build setting;
//  - --assets naming something that is not a folder holding the asset tree;
//  - --data-dir naming a file, or a folder that cannot be created.
#include <string>

#include "engine/headless/LaunchOptions.h"

class StartOptionsCheck {
  public:
    static bool settle(eng::LaunchOptions& options, std::string& sentence);
};
