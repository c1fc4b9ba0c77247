// The demo parts: their asset loaders, run at start-up, and their frame and tick functions.
#pragma once

namespace parts {

// Every picture and table of a part, loaded before the screen mode changes.
void LoadOpeningAssets();
void LoadThanksAssets();
void LoadMorphSceneAssets();

// Part 1: the opening and the credits; its tick function drives the credit captions.
void OpeningFrame();
void OpeningTick();
// Part 2: the morphing 3D scene.
void MorphSceneFrame();
// Part 3: the thanks pictures.
void ThanksFrame();

}  // namespace parts
