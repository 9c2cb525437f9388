// The whole life of the program: start-up, the frame loop with its clock
// and keys, frame statistics, graphics device set-up and the near-plane
// clipping of landscape triangles. The parts other modules use have
// headers of their own, included here: the clock, the picture's size and
// view, the frame statistics, the input devices and the clipping.
#pragma once
#include <cstdint>

#include "compat/glide.h"
#include "game/3dmain_clip.h"
#include "game/3dmain_clock.h"
#include "game/3dmain_input.h"
#include "game/3dmain_stats.h"
#include "game/3dmain_view.h"
#include "game/Things.h"
#include "compat/win.h"
#include "support/config.h"

extern double SwitchCam;      // the game time after which the camera moves on by itself
extern bool CameraMovesOn;    // the camera moves on by itself at SwitchCam (camera_moves_on)
extern int screenRes;
extern entity_t Camera;
extern uint32_t FogColor;
extern char *argvbuf[32];
extern char cmdLineBuffer[1024];
extern const char *fakeName;

extern int VoodooRunning;
extern int backbuffer;
extern GrHwConfiguration hwconfig;

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char *szCmdLine, int iCmdShow);
// The runner's options, set before WinMain: WinMain builds the
// configuration from them, the environment and the settings file.
ConfigOptions &StartOptions();
// Hands each part its values of the configuration: the device, the pixel
// loops, the sound, the mouse's scales, the fire keys and the overlay.
void UseConfig(const Config &c);
// Splits the command line at spaces into argvbuf (fakeName first).
char **commandLineToArgv(const char *lpCmdLine, int *pArgc);
// Ends the program with exit status `status`: the recording's end, the
// sound, the device, the mouse and the entities first.
[[noreturn]] void ShutDown(int status);
// Opens the rasteriser and sets every render state; VoodooRunning on success.
void InitGlide(void);

// The start-up world: the eleven entities on the list and the camera.
void PopulateWorld(void);

// Steps of one frame, in the order the loop runs them.
void FrameTimeStep(void);       // dt, dt2, GameTime, statistics roll-over
void StatsReports(void);        // the I and H reports while those keys are down
void CameraTargetKeys(void);    // automatic switch (warned of 5 s before), then N, Y, B, V, each with a console line
void MovePass(void);
void RenderPass(void);
void OptionKeys(void);          // O, J, P, U, each with a console line
void HelpKeys(void);            // F1 shows or hides the key help, Escape hides it
void ShowOverlay(void);         // the gate's line, the key help, frame rate and "Paused" over the picture

extern int KeyHelp;             // 1 while the key help shows
extern bool ShowFps;            // the frame rate over the picture
extern bool ShowPause;          // "Paused" over the picture while paused
extern bool Crosshair;          // a crosshair over the picture's middle in the cockpit view
