// The one window of windows = one: the console as a pane at the window's
// left, full height, where a reader's eye starts and where the console
// stands when there are two windows; the picture in the rest, scaled with
// its aspect kept and centred there (letterboxed). A window too narrow for
// both at full size takes width from the pane first, down to a third of
// the window, so that the picture keeps room to be seen. At full screen
// the pane is hidden and the picture has the whole window.
#pragma once

#include "support/window_place.h"

struct PaneLayout {
  PlaceRect pane;     // the console's part (0 wide when hidden)
  PlaceRect area;     // the rest: the picture's part, where the mouse turns the view
  PlaceRect picture;  // where the picture is drawn inside area
};

// windowW x windowH: the window's own area. paneW: the width the console's
// lines need. pictureW x pictureH: the picture's size.
PaneLayout layOutPane(int windowW, int windowH, int paneW, bool paneShown, int pictureW, int pictureH);

// Where the one window opens on a screen (usable area `screen`): as wide
// as the pane and the display window placeWindows gives the picture
// beside it, as high as that display window, centred as that pair is.
PlaceRect placeOneWindow(PlaceRect screen, int paneW, int pictureW, int pictureH);
