// Frame statistics (3dmain.cpp): counts over the current one-second window
// and the last window's, for the I report and the frame rate shown.
#pragma once

extern int frameCount, AttCount, TryCount, AttOld, OldTryCount;
extern int thingcount, rthing, oldframeCount, oldthingc, orthingc;
