// Every object in the world is one entity_t: ships, tanks, shots,
// explosion pieces and the camera. The list Head..Tail owns them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "compat/glide.h"
#include "game/math3d.h"

struct light_t {
  float r, g, b, a;
};

// One polygon of a model and one surface; filled by the model loader.
// Every array here is allocated with new[] and released with delete[].
struct faces_t {
  int *ndx;        // NumSides indices into the entity's Verts, in file order
  int NumSides;
  int Surf;        // index into the entity's Surfs
  float *t, *s;    // texture coordinates: never filled
  int texindx;     // texture number: never filled
  int surfclr;     // 0: the polygon takes its colour from its surface
};

struct SURFS {
  char *Name;      // zero-terminated
  unsigned char r, g, b, a;
  short Flags, Lumi, Diff, Spec, Refl, Tran, Glos;  // as stored in the file, not drawn (Spec: the highlight level)
  char *CTEX, *DTEX, *STEX, *RTEX, *TTEX, *BTEX, *TIMG;  // texture names: never filled
  int TSIZ[2], TCTR[2], TFAL[2], TVEL[2];  // texture parameters: never filled
  short TVAL;
};

// The motion models, the values of movetype.
enum MoveType {
  kMoveGeneral = 0,  // the camera: the general model
  kMoveShip = 1,     // flying craft: the player's ship and the enemy ships
  kMoveTank = 2,     // ground vehicles
  kMoveShot = 3,     // the general model, ended off the map or on the ground
  kMovePiece = 4,    // explosion lights and wrecks: they brake, then the general model
};

// The roles, the values of flag.
enum Role {
  kRolePiloted = -1,       // taken over by the user (Y); nothing of the roles below
  kRoleNone = 0,           // shots and pieces
  kRoleCameraSource = 1,   // the camera position is taken from it; never drawn
  kRoleChaseCamera = 2,    // sits behind and above next, turned by the mouse
  kRoleCockpitCamera = 3,  // takes next's position and orientation
  kRoleHuntEnemy = 4,      // the autopilot, toward the Enemy it was given
  kRoleHunt = 5,           // the autopilot, which picks the nearest ship or tank when it has none
};

// What setit sets: the field, and an integer field takes the value truncated.
enum SetitProperty {
  kSetFlag = 1,
  kSetUseInput = 2,
  kSetYaw = 3,
  kSetPitch = 4,
  kSetRoll = 5,
  kSetX = 6,
  kSetY = 7,
  kSetZ = 8,
  kSetLight = 9,
  kSetRad = 10,
  kSetDyaw = 11,
  kSetDpitch = 12,
  kSetDroll = 13,
  kSetMovetype = 14,
};

class entity_t {
 public:
  float ox, oy, oz;
  float dx, dy, dz;
  float redx, redy, redz;
  float ax, ay, az;
  float dyaw, dpitch, droll;
  float ayaw, apitch, aroll;
  float iyaw, ipitch, iroll;
  int useinput;
  double MyShootTime;
  float zoomx, zoomy;
  faces_t *Tris;
  SURFS *Surfs;
  int NumSurfs;
  int NumTris;
  int BoxX[2], BoxY[2], BoxZ[2];
  Matrix RotA;
  GrVertex *Verts;
  char *lwon;
  int rad;
  float yaw, pitch, roll;
  int flag;      // a Role
  entity_t *Owner;
  entity_t *Enemy;
  int movetype;  // a MoveType
  int locid;
  float lightr, lightg, lightb;
  float lighta;
  float lighth;
  int light;
  int die;
  int nolight;
  float x, y, z;
  int NumVerts;
  GrVertex *rVerts;
  light_t *lit;
  entity_t *prev, *next;
  double thinktime;
  int (*nextthink)(void);

  entity_t();
  explicit entity_t(const char *lwo);
  entity_t(float ix, float iy, float iz);
  entity_t(float ix, float iy, float iz, float idx, float idy, float idz);
  entity_t(float ix, float iy, float iz, float idx, float idy, float idz, float iyaw, float ipitch,
           float iroll);
  entity_t(const char *rlwo, float ix, float iy, float iz);
  entity_t(const char *lwo, float ix, float iy, float iz, float idx, float idy, float idz);
  entity_t(const char *lwo, float ix, float iy, float iz, float idx, float idy, float idz,
           float iyaw, float ipitch, float iroll);
  // Unlinks the entity, releases its model and clears every link to it:
  // the Enemy and Owner of the entities on the list, the camera's target.
  ~entity_t();

  // Sets the property modify (a SetitProperty) to value; any other number
  // changes nothing.
  void setit(int modify, float value);
  // Collision box (low corner, high corner) and the radius derived from it.
  void setsize(float lx, float ly, float lz, float hx, float hy, float hz);
  // Makes the entity a light source of that colour, reach factor and strength.
  void lights(float Red, float Green, float Blue, float Alpha, float hard);

  void LoadLWO(const char *mlwo);
  void fov();
  int CameraRender();
  void PrintStats();
  // Adds the light of Other to lit, from the world positions in rVerts.
  void castlight(entity_t *Other);
  int move();
  // Draws the model lit by the light sources whose patches were drawn, for
  // the view rotation rot (the camera's rotc). Self is the entity drawn.
  void render(Matrix rot);
  int collide(entity_t *other);
  // Ground and bounds: finds locid, keeps ships, tanks and pieces on the
  // map and on or above the ground, ends shots. 1 when a shot ends.
  int collide();

 private:
  void defaults();
};

// The model loader (Things_lwo.cpp).
// Byte order of the model files: big-endian 16-bit values and floats.
short BigShort(short l);
float BigFloat(float l);
// Folders a model file is looked up in, in order; "" is the working
// directory.
std::vector<std::string> &ModelFolders();
// A model that no folder held is not looked for again; after the folders
// or their files have changed, this has every model looked for afresh.
void ForgetModelsNotFound();
// The bytes of the file the loader reads for model `name`; false, with
// *bytes empty, when no folder holds a readable one.
bool ModelFileBytes(const char *name, std::vector<unsigned char> *bytes);
// Colour (r, g, b, a) of a surface the file gives no colour.
extern const unsigned char kLwoDefaultColour[4];
// What LoadLWOData made of a file: form 1 when it has the LWOB header;
// dropped counts the polygons left out (no corners, a corner past the
// points, a surface not listed).
struct LwoRead {
  int form;
  int dropped;
};
// Replaces e's model with the one in the file's bytes.
LwoRead LoadLWOData(entity_t *e, const unsigned char *data, size_t size);
// Replaces to's model with a copy of from's (nothing shared afterwards).
void CopyModel(entity_t *to, const entity_t *from);

// Adds the light of source src at point p to the multipliers L: lighth at
// the source, falling by 1 per lighta units to 0 at the reach, whose square
// is r2. A point out of reach gets nothing.
void AddLight(light_t &L, const entity_t &src, float r2, const GrVertex &p);

// Stage 3 of the motion step: the user's keyboard and joystick steer an
// entity whose useinput is set, and change the view distance.
void PilotControls(entity_t *e);

// Links e in at the tail of the list.
void AppendEntity(entity_t *e);

// Ships and tanks: what hunts and is hunted, and what the camera steps to.
inline bool ShipOrTank(const entity_t *e) {
  return e->movetype == kMoveShip || e->movetype == kMoveTank;
}

// Weapons; the caller checks the rate limit (MyShootTime < GameTime). A
// shot that cannot be made is reported as "WTF!?" and leaves the list as
// it was.
// Single shot from e's position along its yaw and pitch at e's forward
// speed + 600; the rate limit moves to GameTime + interval first.
void FireSingle(entity_t *e, float forward, double interval);
// Twin shot: a lit shot at first and a dark one at second, both along yaw
// and pitch at 500; then the rate limit moves to GameTime + 1.
void FireTwin(entity_t *e, const float first[3], const float second[3], float yaw, float pitch);

// After every entity has moved: whether self, a shot or a ship, hits
// another entity (at most one hit per call). A hit leaves a red light and
// a wreck, turns the victim on the shooter, respawns the victim and ends
// the shot.
void HitPass(entity_t *self);

extern entity_t *Head, *Tail;
extern entity_t *Self, *Other;
extern entity_t Camera;

// Camera and projection state shared by the camera, the renderers and the
// behaviour.
extern Matrix rotc, rote, rotx, roty, rotz;
extern float Camx, Camy, Camz;
extern float Camzoomx, Camzoomy;
extern GrVertex FoVTri[3], FoVTriT[3];
extern float Tridx[3], Tridz[3], Trib[3];
extern int dist;

// How far the chase camera turns per mouse count across and toward the
// user (steps of 1/32768 turn), whether the mouse toward the user turns it
// up, and whether Space, Enter and the mouse buttons fire.
extern float MouseXScale, MouseYScale;
extern bool InvertMouseY;
extern bool KeyboardFire;
