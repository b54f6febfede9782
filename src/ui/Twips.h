#pragma once
// Sizes of the windows are given in twips: 1440 twips to the inch, 15 twips to a pixel at 96 dpi.
constexpr int twipsToPixels(int twips) { return twips / 15; }
constexpr int pixelsToTwips(int pixels) { return pixels * 15; }
