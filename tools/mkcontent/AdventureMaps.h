#pragma once

// The adventure's stage maps (the stages' "MapImage"): an inked map on old paper for each stage
// of the adventure's list, its name in a cartouche at the top, and at each level's place the
// level's landmark: the board the level plays, drawn small, standing behind the level's marker.
// The places (the stage file's "MapPos": the top-left corners of the 48 x 48 markers) and the
// boards (each level's "Layout") are read from the stage files, so a level that moves or
// changes its board takes its landmark with it. Buttons of the map screen sit at the bottom
// corners, so the places keep clear of them.

#include <string>
#include <vector>

#include "tools/mkcontent/Canvas.h"
#include "tools/mkcontent/Layouts.h"

namespace mkcontent {

class Studio;

// A board drawn small: its tiles as little ivory blocks on their green backs, layer on layer
// (upper layers a step up and to the right, as the play screen lifts them), on transparency
// and cropped to the board. Empty for no tiles.
Canvas BoardLandmark(const std::vector<LayoutTile>& tiles);

// The top-left corner of a landmark of that size for the marker whose top-left corner is at
// (markerX, markerY): centred over the marker, its foot behind the marker's upper part.
void PlaceLandmark(int width, int height, int markerX, int markerY, int* x, int* y);

// Paints and saves the map of every stage of "stages/stages.txt" below the studio's root,
// where the hand-written stage files already stand. False with the reason when a stage names
// no map or has no scenery, a level plays a board the generator does not make, or a level's
// landmark would leave the paper.
bool MakeStageMaps(Studio& s, std::string* error);

}  // namespace mkcontent
