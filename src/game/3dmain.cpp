/*
 * Runs the program from start-up to exit. WinMain reads the command line and configuration, opens
 * the window, devices and picture, and builds the land and the entities, then repeats one frame
 * until told to quit. Each frame steps the clock, acts on camera keys, moves entities, places the
 * camera, and only then draws, because drawing uses the matrix the camera has just built. The
 * steps share globals: the keys array, the entity list from Head to Tail, the Self cursor, the
 * text buffer MyS and the statistics counters. Keys that should act once are cleared by the step
 * that handles them.
 */
#include "game/3dmain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

#include "game/demo.h"
#include "game/land.h"
#include "game/myJoy.h"
#include "game/mymouse.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/Things_names.h"
#include "game/trigs.h"
#include "game/winstuff.h"
#include "raster/raster.h"

double GameTime = 0, dt = 0, dt2 = 0, dt3 = 0;
uint32_t startime, endtime;
double SwitchCam = 60.0;
bool CameraMovesOn = Settings().cameraMovesOn;
int paused = 0;
int mouseon = 1;
int JoyActive = 0;
int screenRes;
float wWidth, wHeight, wHWidth, wHHeight, aspect;
float alpha = 45.0f;
// alpha is the full angle in degrees, so it is halved here: 45 gives 1 / tan(22.5 degrees), about
// 2.414.
float gfov = float(1.0 / std::tan(alpha * 3.14159265358979323846 / 180 / 2));
entity_t Camera;  // after gfov: both are set up before WinMain, in this order
land_t *land;
uint32_t FogColor = 0x00202040;
char *argvbuf[32];
char cmdLineBuffer[1024];
const char *fakeName = "SkySaver";

int VoodooRunning = 0;
int backbuffer = 1;
GrHwConfiguration hwconfig;

int frameCount = 0, AttCount = 0, TryCount = 0, AttOld = 0, OldTryCount = 0;
int thingcount = 0, rthing = 0, oldframeCount = 0, oldthingc = 0, orthingc = 0;

// Splits in place: the spaces in cmdLineBuffer become terminators and argvbuf points between them,
// so the next call overwrites earlier results. Runs of spaces yield no empty arguments, and quotes
// mean nothing: "/s  a b" gives argc 4 with the name in front. A null line gives just the name. No
// null pointer follows the last argument.
char **commandLineToArgv(const char *lpCmdLine, int *pArgc) {
  int argc = 0;
  argvbuf[argc++] = const_cast<char *>(fakeName);
  if (lpCmdLine) {
    size_t end = std::strlen(lpCmdLine);
    if (end > 1022) end = 1022;  // cut to fit; no argument starts at 1022 or later
    std::memcpy(cmdLineBuffer, lpCmdLine, end);
    cmdLineBuffer[end] = '\0';
    size_t p = 0;
    for (;;) {
      while (p < end && cmdLineBuffer[p] == ' ') p++;
      if (p >= end) break;
      argvbuf[argc++] = &cmdLineBuffer[p];
      if (argc == 32) break;  // the last argument keeps the rest of the line
      while (p < end && cmdLineBuffer[p] != ' ') p++;
      if (p < end) cmdLineBuffer[p++] = '\0';
    }
  }
  *pArgc = argc;
  return argvbuf;
}

// On failure the device is shut down again, a message box tells the user, and VoodooRunning stays
// 0, which makes WinMain's loop handle messages without running frames.
void InitGlide(void) {
  grGlideInit();
  if (!grSstQueryHardware(&hwconfig)) {
    std::fputs("main: grSstQueryHardware failed!\n", stderr);
    grGlideShutdown();
    std::snprintf(MyS, sizeof MyS, "%s",
                  "Egad, Try this again when you have a Voodoo Card!\n It's worth it!");
    Print(MyS);
    MessageBox(mainhwnd, MyS, szAppName, MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  grSstSelect(0);
  if (!grSstWinOpen(reinterpret_cast<uintptr_t>(mainhwnd), screenRes, GR_REFRESH_60Hz,
                    GR_COLORFORMAT_ARGB, GR_ORIGIN_LOWER_LEFT, 1, 1)) {
    grGlideShutdown();
    std::snprintf(MyS, sizeof MyS, "%s", "Egad, Voodoo unable to grab frame buffer space!");
    Print(MyS);
    MessageBox(mainhwnd, MyS, szAppName, MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  grDepthBufferFunction(GR_CMP_LEQUAL);
  grDepthMask(1);
  VoodooRunning = 1;
  grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE,
               GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, 0, 0);
  grRenderBuffer(backbuffer == 1 ? GR_BUFFER_BACKBUFFER : GR_BUFFER_FRONTBUFFER);
  guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
  grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE,
                       GR_BLEND_ZERO);
  grAlphaTestFunction(GR_CMP_ALWAYS);
  static GrFog_t fogtable[GR_FOG_TABLE_SIZE];
  float fogdist = 2000.0f;
  // Exponential fog of density 1/2000 = 0.0005, so at a depth of 2000 it covers about 63 % (1 -
  // 1/e).
  float density = 1.0f / fogdist;
  grFogMode(GR_FOG_WITH_TABLE);
  grFogColorValue(FogColor);
  guFogGenerateExp(fogtable, density);
  grFogTable(fogtable);
}

// Rolls the statistics window over; dt2 still holds its length.
static void StatsRollOver(void) {
  oldthingc = thingcount;
  thingcount = 0;
  orthingc = rthing;
  rthing = 0;
  // A rate, not a count: 61 frames in a window of 1.02 s are stored as 59, the fraction being
  // dropped.
  oldframeCount = int(frameCount / dt2);
  dt3 = dt2;
  frameCount = 0;
  AttOld = AttCount;
  AttCount = 0;
  OldTryCount = TryCount;
  TryCount = 0;
}

// Steps are differences of the window's length, not of clock readings. If the window began at 1000
// ms and the last frame was at 1016, a frame at 1033 takes dt2 from 0.016 to 0.033 and dt becomes
// 0.017.
void FrameTimeStep(void) {
  endtime = MsClock();
  dt = dt2;
  // The subtraction is unsigned, so a window that spans the millisecond counter's wrap to 0 still
  // gets the right length.
  dt2 = (endtime - startime) / 1000.0;
  dt = dt2 - dt;
  if (dt2 >= 1.0) {
    // Must come before dt2 is cleared, since the roll-over divides by it.
    StatsRollOver();
    dt3 = dt2;
    startime = endtime;
    // Goes together with startime = endtime: the next frame subtracts this 0 from a length
    // measured from the new start, so no time is lost or counted twice.
    dt2 = 0;
  }
  // Done after the window's bookkeeping, so the frame rate is still measured during a pause while
  // GameTime stands still.
  if (paused == 1) dt = 0;
  GameTime += dt;
}

void StatsReports(void) {
  if (keys['I']) {
    Camera.PrintStats();
    if (Camera.next) Camera.next->PrintStats();
    std::snprintf(MyS, sizeof MyS, "Frame: %i FPS: %f", frameCount, frameCount / dt2);
    Print(MyS);
    std::snprintf(MyS, sizeof MyS, "Attempts: %i Drew: %if", AttOld, OldTryCount);
    Print(MyS);
    std::snprintf(MyS, sizeof MyS, "Tris/Sec : %f", OldTryCount / (oldframeCount / dt3));
    Print(MyS);
    std::snprintf(MyS, sizeof MyS, "For 60fps: %f", OldTryCount / (60.0 / dt3));
    Print(MyS);
    std::snprintf(MyS, sizeof MyS, "For 45fps: %f", OldTryCount / (45.0 / dt3));
    Print(MyS);
    std::snprintf(MyS, sizeof MyS, "For 30fps: %f", OldTryCount / (30.0 / dt3));
    Print(MyS);
    std::snprintf(MyS, sizeof MyS, "Num Frames: %i Things: %i Rendered %i T/f: %f RT/f: %f",
                  oldframeCount, oldthingc, orthingc, double(oldthingc) / oldframeCount,
                  double(orthingc) / oldframeCount);
    Print(MyS);
  }
  if (keys['H']) {
    Print("");
    for (int i = 0; i < 32; i++) {
      char *p = MyS;
      // Each number gets at most 12 bytes, enough for the longest 32-bit value with its sign and
      // terminator; the loop stops early once fewer than that might be left in MyS.
      for (int j = 0; j < 32 && p < MyS + sizeof MyS - 12; j++)
        p += std::snprintf(p, 12, "%d", land[i * 32 + j].rendered);
      Print(MyS);
    }
  }
}

// The camera stops following an entity: a user-steered one steers itself again.
static void ReleaseTarget(entity_t *t) {
  if (!t) return;
  if (t->flag == kRolePiloted) t->flag = kRoleHunt;
  t->useinput = 0;
}

// One console line saying whom the camera follows now.
static void PrintTarget(const char *how) {
  std::snprintf(MyS, sizeof MyS, "Camera %s %s", how, NameOf(Camera.next, true).c_str());
  Print(MyS);
}

// The console warns of the automatic switch this long before it.
static const double kSwitchWarning = 5.0;
// -1 matches no switch time, so the first warning can appear; storing SwitchCam afterwards limits
// it to one per switch.
static double WarnedOf = -1;  // the SwitchCam last warned of

void CameraTargetKeys(void) {
  bool automatic = false;
  if (CameraMovesOn && GameTime > SwitchCam - kSwitchWarning && GameTime <= SwitchCam &&
      WarnedOf != SwitchCam) {
    WarnedOf = SwitchCam;
    std::snprintf(MyS, sizeof MyS, "Camera moves on in %g s", kSwitchWarning);
    Print(MyS);
  }
  if (CameraMovesOn && GameTime > SwitchCam) {
    // The automatic switch presses N itself, so it releases and changes the target by the same
    // path as the player's key.
    keys['N'] = 1;
    // Counted from the moment of the switch, in game time: a switch at 60.02 sets the next for
    // 180.02. Pressing N by hand leaves this schedule alone.
    SwitchCam = GameTime + 120.0;
    automatic = true;
  }
  if (keys['N']) {
    keys['N'] = 0;
    entity_t *t = Camera.next;
    ReleaseTarget(t);
    // Remembered as the fallback: when the followed entity is deleted, its destructor puts
    // Camera.prev in Camera.next.
    Camera.prev = t;
    Camera.next = t ? t->next : nullptr;
    // Stepping from one object that is neither ship nor tank to another such object goes back to
    // Head instead, so the camera doesn't walk through a run of them.
    if (t && !ShipOrTank(t) && Camera.next && !ShipOrTank(Camera.next)) Camera.next = Head;
    if (!Camera.next) Camera.next = Head;
    PrintTarget(automatic ? "moves on by itself to" : "follows");
  }
  if (keys['Y']) {
    keys['Y'] = 0;
    if (entity_t *t = Camera.next) {
      t->flag = kRolePiloted;
      t->useinput = 1;
      std::snprintf(MyS, sizeof MyS, "Piloting %s", NameOf(t, true).c_str());
      Print(MyS);
    } else {
      Print("Nothing to pilot");
    }
    Camera.iyaw = 0;
    Camera.ipitch = 0;
  }
  if (keys['B']) {
    keys['B'] = 0;
    entity_t *t = Camera.next;
    ReleaseTarget(t);
    Camera.next = t ? t->prev : nullptr;
    // Going back from the first entity wraps to the last. With an empty list Tail is null and the
    // camera follows nothing.
    if (!Camera.next) Camera.next = Tail;
    PrintTarget("follows");
  }
  if (keys['V']) {
    keys['V'] = 0;
    Camera.flag = Camera.flag == kRoleCockpitCamera ? kRoleChaseCamera : kRoleCockpitCamera;
    Print(Camera.flag == kRoleCockpitCamera ? "Cockpit view" : "Chase view");
  }
}

// Moves each entity and removes the dead in the same pass. A positive thinktime is the game time
// at which an entity expires; 0 means it has no time limit.
void MovePass(void) {
  Self = Head;
  while (Self) {
    Self->move();
    if (Self->thinktime > 0 && Self->thinktime < GameTime) Self->die = 1;
    if (Self->die) {
      Other = Self;
      // Self must move on before the delete, because the next link goes with the entity.
      Self = Self->next;
      delete Other;  // which also clears every link to it, the camera's too
    } else {
      Self = Self->next;
    }
  }
}

// Needs CameraRender to have run this frame, as it builds rotc and renders the land patches.
// Entities that are not drawn still get their HitPass.
void RenderPass(void) {
  Self = Head;
  while (Self) {
    thingcount++;
    // In the cockpit view the eye belongs to the followed entity, so that one isn't drawn.
    bool inCockpit = Camera.flag == kRoleCockpitCamera && Self == Camera.next;
    // The range test comes first because locid indexes land; an entity outside the patches is
    // simply not drawn.
    if (!inCockpit && Self->locid >= 0 && Self->locid < NUMPATCHES && land[Self->locid].rendered) {
      Self->render(rotc);
      rthing++;
    }
    HitPass(Self);
    Self = Self->next;
  }
}

void OptionKeys(void) {
  if (keys['O']) {
    keys['O'] = 0;
    grSstControl(GR_CONTROL_DEACTIVATE);
    Print("Display hidden (U shows it)");
  }
  if (keys['J']) {
    keys['J'] = 0;
    JoyActive = JoyActive == 0 ? 1 : 0;
    JoyCapsRead = false;  // another device may have been plugged in meanwhile
    Print(JoyActive ? "Joystick on" : "Joystick off");
  }
  if (keys['P']) {
    keys['P'] = 0;
    paused = 1 - paused;
    Print(paused ? "Paused" : "Resumed");
  }
  if (keys['U']) {
    keys['U'] = 0;
    grSstControl(GR_CONTROL_ACTIVATE);
    Print("Display shown");
  }
}

void ShutDown(int status) {
  DemoFinish();
  SoundShutDown();
  grGlideShutdown();
  DITerm();
  // The entities go before std::exit destroys the global Camera, since their destructors read and
  // clear its links.
  entity_t *e = Head;
  while (e) {
    entity_t *n = e->next;
    delete e;
    e = n;
  }
  std::fflush(stdout);
  std::exit(status);
}

ConfigOptions &StartOptions() {
  static ConfigOptions options;
  return options;
}

void UseConfig(const Config &c) {
  const Settings &s = c.settings;
  // The loops before the threads that draw with them are started.
  rasterUseLoops(c.loops == ConfigLoops::plain  ? RasterLoops::plain
                 : c.loops == ConfigLoops::sse2 ? RasterLoops::sse2
                 : c.loops == ConfigLoops::avx2 ? RasterLoops::avx2
                                                : RasterLoops::avx512);
  grSetResolution(s.resolutionWidth, s.resolutionHeight);
  grSetThreads(s.threads);
  grSetLook(c.boardLook ? GR_LOOK_BOARD : GR_LOOK_FULL);
  grSetDisplayMode(s.fullscreen, s.vsync);
  SoundEnabled = s.sound;
  SoundVolume = s.volume;
  MouseXScale = s.mouseXScale;
  MouseYScale = s.mouseYScale;
  InvertMouseY = s.invertMouseY;
  KeyboardFire = s.keyboardFire;
  ShowFps = s.showFps;
  ShowPause = s.showPause;
  CameraMovesOn = s.cameraMovesOn;
  Crosshair = s.crosshair;
  // Can only switch the keys on; a false setting leaves UseKeys as it was.
  if (s.keysAtStart) UseKeys = 1;  // as if Caps Lock had been pressed
  UseKeyPlaces(s.keys);
  JoyUsePadButtons(s.padButtons[kPadFire], s.padButtons[kPadTwin]);
  RememberWindows(c.windowStateFile.c_str());
  UseOneWindow(s.oneWindow);
}

int WinMain(HINSTANCE hInstance, HINSTANCE, const char *szCmdLine, int iCmdShow) {
  screenRes = GR_RESOLUTION_640x480;
  int argc = 0;
  char **argv = commandLineToArgv(szCmdLine, &argc);

  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  // MyS carries the working directory until the window is open and Print can show it, so nothing
  // in between may reuse the buffer.
  std::snprintf(MyS, sizeof MyS, "%s", cwd.c_str());

  // The Windows screen saver switches for preview and settings end the program before any window
  // or device is opened. Only a whole argument counts, in either case: "/P 123" matches, "/c:123"
  // does not.
  for (int i = 0; i < argc; i++)
    if (strcasecmp(argv[i], "/p") == 0 || strcasecmp(argv[i], "/c") == 0) std::exit(1);

  // The configuration before the windows, which may open where they were
  // left; its problems each on a line of their own once they are open.
  ConfigSources from;
  from.options = StartOptions();
  from.avx2 = rasterRuns(RasterLoops::avx2);
  from.avx512 = rasterRuns(RasterLoops::avx512);
  std::vector<std::string> problems;
  const Config config = buildConfig(from, &problems);
  UseConfig(config);
  mainhwnd = StartWindow(hInstance, iCmdShow);
  Print(MyS);
  for (const std::string &problem : problems) {
    std::fprintf(stderr, "skyvex: %s\n", problem.c_str());
    std::snprintf(MyS, sizeof MyS, "%s", problem.c_str());
    Print(MyS);
  }
  DemoStart(config);
  if (mouseon) DIInit(mainhwnd);
  JoyActive = int(DemoJoysticks(unsigned(DIInitJoy(mainhwnd))));
  if (JoyActive) {
    JoyStats.dwSize = sizeof(JOYINFOEX);
    JoyReadCaps(0);
  }
  initTrigs();
  // Has to precede PopulateWorld, which draws the enemies' headings and places from Random.
  SeedRand(DemoSeed(StartSeed()));
  land = new land_t[NUMPATCHES];
  Print("Please wait.  Terraforming.  Hit Caps to gain keyboard usage");
  Genland();
  InitGlide();
  if (VoodooRunning) {
    wWidth = float(grSstScreenWidth());
    wHeight = float(grSstScreenHeight());
    wHWidth = wWidth / 2;
    wHHeight = wHeight / 2;
    aspect = wWidth / wHeight;
    // fov reads the half sizes and aspect set just above. For 640 by 480 both zooms come to about
    // 772.5 (2.414 * 320, and 2.414 * 240 * 4/3), so shapes keep their proportions.
    Camera.fov();
  }
  PopulateWorld();
  SoundInit();
  dt = 0;
  dt2 = 0;
  // The clock starts after the slow loading, which would otherwise count as one huge first step.
  startime = MsClock();

  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) ShutDown(0);
      if (DemoTakesMessage(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (!VoodooRunning || DemoHeld()) continue;

    grSstIdle();
    // Shows the picture drawn on the previous pass; this pass then draws into the other buffer.
    grBufferSwap(1);
    // Clearing to the fog's colour lets distant land fade into the background, and the depth
    // 0xFFFF lets whatever is drawn first pass the less-or-equal test.
    grBufferClear(FogColor, 0, 0xFFFF);
    FrameTimeStep();
    DemoClock();
    StatsReports();
    CameraTargetKeys();
    MovePass();
    Camera.move();
    // Comes after both moves, so the view is built from this frame's positions.
    Camera.CameraRender();
    RenderPass();
    SoundFrame();
    OptionKeys();
    HelpKeys();
    ShowOverlay();
    // The pointer is held only while the keys are on and the game runs.
    MouseHoldAllowed(UseKeys && !paused && !DemoPlaying());
    DemoFrameEnd();
    if (keys[VK_F2] || keys['Q']) ShutDown(0);
    KeysSeen();
    // Counted at the end, so the roll-over in FrameTimeStep sees only finished frames.
    frameCount++;
  }
}
