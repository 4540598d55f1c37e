#pragma once

// Without a graphics card, OpenGL is drawn by Mesa's software rasteriser,
// which by default wakes one thread per core for every picture, however
// small: most of a video's cost in a phone-sized window goes to those
// threads meeting, not to drawing. One rasteriser thread beside Qt's
// render thread is enough for this app's windows. Must run before the
// first window; a value the user set stays. Nothing changes on a machine
// with a graphics card.
void limitSoftwareRasterThreads();
