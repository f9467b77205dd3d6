#include "engine/core/Engine.h"
