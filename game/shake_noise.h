#pragma once
// The two sources a shake draws on: smooth two-dimensional noise in 0..1 and the random start of its walk along
// the noise (an integer in -100 .. 99).

namespace game {

float ShakeNoise(float x, float y);
int ShakeStartTick();

}  // namespace game
