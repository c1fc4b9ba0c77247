// The demo parts: their asset loaders, run at start-up, and their frame and tick functions.
#pragma once

#include "parts/credits.h"      // part 1's credit screens and its tick function
#include "parts/morph_scene.h"  // part 2: the morphing 3D scene
#include "parts/opening.h"      // part 1: the opening and the credits
#include "parts/thanks.h"       // part 3: the thanks pictures
