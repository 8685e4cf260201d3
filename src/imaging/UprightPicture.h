#pragma once

#include "imaging/Picture.h"
#include "imaging/SizeRules.h"

namespace kavel {

// Cameras and phones store a picture as the sensor read it and say in the
// Exif orientation value (1-8) how a viewer is to show it. These turn a
// stored picture into the one a viewer shows.

// True for the values 2-8, which ask for a turn or a mirror; 1 and anything
// that is no orientation value show the picture as stored.
bool TurnsUpright(int orientation);

// The shown size of a picture stored with that size: the sides swapped for
// the values 5-8, which turn by a quarter.
PixelSize UprightSize(PixelSize stored, int orientation);

// The picture as a viewer shows it.
Picture UprightPicture(const Picture& stored, int orientation);

// The value that keeps the shown picture turned with the stored one when the
// stored picture is turned by a quarter either way. A quarter turn commutes
// with the turns, so those keep their value; a mirror seen across a quarter
// turn is the mirror at right angles to it.
int OrientationAfterQuarterTurn(int orientation);

}  // namespace kavel
