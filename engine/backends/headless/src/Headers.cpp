#include "engine/headless/Driver.h"
#include "engine/headless/Launcher.h"
#include "engine/headless/SceneDump.h"
