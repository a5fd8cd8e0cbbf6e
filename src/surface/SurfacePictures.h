// Pictures of the surface tool, drawn by our code.
#pragma once

class TImageList;

// The tree's node pictures, in picture index order: 0 parameter, 1 to 4 the slots (colour,
// transparency, reflectance, displacement), 5 unused, 6 colour, 7 text or map file, 8 alpha or
// weight. Shared with the shader browser.
void AddSurfaceNodePictures(TImageList& images);
// The tool bar's pictures: 0 get active, 1 set active, 2 paint object, 3 auto paint.
void AddSurfaceToolPictures(TImageList& images);
