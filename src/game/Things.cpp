#include "game/Things.h"

#include <cstdio>
#include <cstdlib>

#include "game/3dmain_view.h"
#include "game/land.h"
#include "game/trigs.h"
#include "game/winstuff.h"

entity_t *Head = nullptr, *Tail = nullptr;
entity_t *Self = nullptr, *Other = nullptr;

Matrix rotc, rote, rotx, roty, rotz;
float Camx, Camy, Camz;
float Camzoomx, Camzoomy;
GrVertex FoVTri[3], FoVTriT[3];
float Tridx[3], Tridz[3], Trib[3];
int dist = 8192;

// Start values of every constructor. The fields no constructor is asked to
// set (rad, movetype, locid, lighth, ...) start at zero as well, so an
// entity made during a drawing pass has a defined locid and rad.
void entity_t::defaults() {
  ox = oy = oz = 0;
  dx = dy = dz = 0;
  redx = redy = redz = 0;
  ax = ay = az = 0;
  dyaw = dpitch = droll = 0;
  ayaw = apitch = aroll = 0;
  iyaw = ipitch = iroll = 0;
  useinput = 0;
  MyShootTime = 0;
  zoomx = zoomy = 0;
  Tris = nullptr;
  Surfs = nullptr;
  NumSurfs = NumTris = 0;
  BoxX[0] = BoxX[1] = BoxY[0] = BoxY[1] = BoxZ[0] = BoxZ[1] = 0;
  MatMakeIdent(RotA);
  Verts = nullptr;
  lwon = nullptr;
  rad = 0;
  yaw = pitch = roll = 0;
  flag = kRoleNone;
  Owner = Enemy = nullptr;
  movetype = kMoveGeneral;
  locid = 0;
  lightr = lightg = lightb = 0;
  lighta = lighth = 0;
  light = die = nolight = 0;
  x = y = z = 0;
  NumVerts = 0;
  rVerts = nullptr;
  lit = nullptr;
  prev = next = nullptr;
  thinktime = 0;
  nextthink = nullptr;
}

entity_t::entity_t() { defaults(); }

entity_t::entity_t(const char *lwo) {
  defaults();
  LoadLWO(lwo);
  die = 0;
}

entity_t::entity_t(float ix, float iy, float iz) {
  defaults();
  x = ix, y = iy, z = iz;
}

entity_t::entity_t(float ix, float iy, float iz, float idx, float idy, float idz) {
  defaults();
  x = ix, y = iy, z = iz;
  dx = idx, dy = idy, dz = idz;
}

entity_t::entity_t(float ix, float iy, float iz, float idx, float idy, float idz, float iyaw,
                   float ipitch, float iroll) {
  defaults();
  x = ix, y = iy, z = iz;
  dx = idx, dy = idy, dz = idz;
  yaw = iyaw, pitch = ipitch, roll = iroll;
}

entity_t::entity_t(const char *rlwo, float ix, float iy, float iz) {
  defaults();
  x = ix, y = iy, z = iz;
  LoadLWO(rlwo);
  die = 0;
}

entity_t::entity_t(const char *lwo, float ix, float iy, float iz, float idx, float idy, float idz) {
  defaults();
  x = ix, y = iy, z = iz;
  dx = idx, dy = idy, dz = idz;
  LoadLWO(lwo);
  die = 0;
}

entity_t::entity_t(const char *lwo, float ix, float iy, float iz, float idx, float idy, float idz,
                   float iyaw, float ipitch, float iroll) {
  defaults();
  x = ix, y = iy, z = iz;
  dx = idx, dy = idy, dz = idz;
  yaw = iyaw, pitch = ipitch, roll = iroll;
  LoadLWO(lwo);
  die = 0;
}

// Nothing may name an entity once it is deleted. Whoever hunted it has no
// target (and searches again), a shot it fired is nobody's, and the camera
// falls back to the target it had before, forgetting that one when it goes.
static void ForgetEntity(const entity_t *gone) {
  for (entity_t *e = Head; e; e = e->next) {
    if (e->Enemy == gone) e->Enemy = nullptr;
    if (e->Owner == gone) e->Owner = nullptr;
  }
  if (Camera.next == gone) Camera.next = Camera.prev;
  if (Camera.prev == gone) Camera.prev = nullptr;
  if (Camera.next == gone) Camera.next = nullptr;
}

entity_t::~entity_t() {
  // The camera is not on the list: its links name entities it follows,
  // which are all gone by the time it is destroyed, so it leaves them alone.
  if (this != &Camera) {
    ForgetEntity(this);
    if (prev && next) {
      prev->next = next;
      next->prev = prev;
    } else if (prev) {
      Tail = prev;
      prev->next = nullptr;
    } else if (next) {
      Head = next;
      next->prev = nullptr;
    } else if (Head == this) {
      // The only entity. One that was never linked leaves the list alone.
      Head = Tail = nullptr;
    }
  }
  delete[] Verts;
  delete[] lit;
  if (Tris)
    for (int i = 0; i < NumTris; i++) delete[] Tris[i].ndx;
  delete[] Tris;
  if (Surfs)
    for (int i = 0; i < NumSurfs; i++) delete[] Surfs[i].Name;
  delete[] Surfs;
  delete[] lwon;
}

void entity_t::setit(int modify, float value) {
  switch (modify) {
    case kSetFlag: flag = int(value); break;
    case kSetUseInput: useinput = int(value); break;
    case kSetYaw: yaw = value; break;
    case kSetPitch: pitch = value; break;
    case kSetRoll: roll = value; break;
    case kSetX: x = value; break;
    case kSetY: y = value; break;
    case kSetZ: z = value; break;
    case kSetLight: light = int(value); break;
    case kSetRad: rad = int(value); break;
    case kSetDyaw: dyaw = value; break;
    case kSetDpitch: dpitch = value; break;
    case kSetDroll: droll = value; break;
    case kSetMovetype: movetype = int(value); break;
    default: break;
  }
}

void entity_t::setsize(float lx, float ly, float lz, float hx, float hy, float hz) {
  BoxX[0] = int(lx), BoxX[1] = int(hx);
  BoxY[0] = int(ly), BoxY[1] = int(hy);
  BoxZ[0] = int(lz), BoxZ[1] = int(hz);
  rad = int(((hx - lx) / 2 + (hy - ly) / 2 + (hz - lz) / 2) / 3 + 2);
}

void entity_t::lights(float Red, float Green, float Blue, float Alpha, float hard) {
  lightr = Red, lightg = Green, lightb = Blue;
  lighta = Alpha;
  lighth = hard;
  light = 1;
}

void entity_t::fov() {
  zoomx = gfov * wHWidth;
  zoomy = gfov * wHHeight * aspect;
  Camzoomx = zoomx;
  Camzoomy = zoomy;
  // The view's wedge on the ground, from 450 units behind the eye to dist
  // ahead, in the camera's heading frame; heights play no part.
  float half = alpha / 2 * 32768 / 360;
  int h = int(half);
  float t = -Sin[h] / Cos[h] * dist;
  FoVTri[0].x = 0, FoVTri[0].y = 0, FoVTri[0].z = -450;
  FoVTri[1].x = t, FoVTri[1].y = 0, FoVTri[1].z = float(dist);
  FoVTri[2].x = -t, FoVTri[2].y = 0, FoVTri[2].z = float(dist);
}

// Brings an inverse angle 32768 - a back into [0, 32768).
static float InverseAngle(float a) {
  float r = 32768 - a;
  if (r < 0) r += 32768;
  if (r >= 32768) r -= 32768;
  return r;
}

int entity_t::CameraRender() {
  // World to camera: undo yaw, then pitch, then roll.
  MatMakeIdent(rotc);
  MatMakeYRot(roty, InverseAngle(yaw));
  MatMakeXRot(rotx, InverseAngle(pitch));
  MatMakeZRot(rotz, InverseAngle(roll));
  MatMultMat(rotz, rotc, rotc);
  MatMultMat(rotx, rotc, rotc);
  MatMultMat(roty, rotc, rotc);

  // Place the footprint by heading only, then derive its edge lines: a
  // ground point (px, pz) is inside when Tridz*px + Tridx*pz < Trib on
  // every edge.
  MatMakeYRot(rote, yaw);
  for (int t = 0; t < 3; t++) {
    FoVTriT[t].x = FoVTri[t].x;
    FoVTriT[t].y = FoVTri[t].y;
    FoVTriT[t].z = FoVTri[t].z;
    PointMatMult(&FoVTriT[t], &FoVTriT[t], rote);
    FoVTriT[t].x += Camx;
    FoVTriT[t].y += Camy;
    FoVTriT[t].z += Camz;
  }
  for (int e = 0; e < 3; e++) {
    int f = (e + 1) % 3;
    Tridx[e] = FoVTriT[f].x - FoVTriT[e].x;
    Tridz[e] = FoVTriT[e].z - FoVTriT[f].z;
    Trib[e] = Tridx[e] * FoVTriT[e].z + Tridz[e] * FoVTriT[e].x;
  }

  LandNewView(rotc, x, y, z);
  for (int i = 0; i < NumLand; i++) land[i].render(rotc, x, y, z);
  return 1;
}

void entity_t::PrintStats() {
  std::snprintf(MyS, sizeof MyS, "Camera X: %f,Y: %f,Z: %f,", x, y, z);
  Print(MyS);
  std::snprintf(MyS, sizeof MyS, "Camera Yaw: %f,Pitch: %f,Roll: %f", yaw, pitch, roll);
  Print(MyS);
}
