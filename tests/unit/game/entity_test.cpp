// The entity record: start values, constructors, the setters and the
// destructor's unlinking and release.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "../entity_support.h"
#include "../land_support.h"

namespace {

using namespace enttest;

// Head and Tail are globals that outlive a test, so they are cleared on both sides: no test
// inherits entities or leaves pointers to its own dead ones.
struct Entity : ::testing::Test {
  void SetUp() override { Head = Tail = nullptr; }
  void TearDown() override { Head = Tail = nullptr; }
};

TEST(EntityStart, EveryConstructorClearsTheStartFieldsOverDirtyStorage) {
  // Built over garbage, so a field the defaults forget shows up.
  alignas(entity_t) unsigned char store[sizeof(entity_t)];
  // The fill makes each int nonzero, each pointer non-null and each float a tiny nonzero negative,
  // so the exact comparisons with zero below catch a skipped field.
  std::memset(store, 0xA5, sizeof store);
  // Placement new builds in the filled bytes without clearing them first, which a plain local or
  // heap entity would not guarantee to be dirty.
  entity_t *e = new (store) entity_t(1, 2, 3);
  const float floats[] = {e->ox,     e->oy,     e->oz,    e->ax,     e->ay,     e->az,
                          e->dyaw,   e->dpitch, e->droll, e->ayaw,   e->apitch, e->aroll,
                          e->yaw,    e->pitch,  e->roll,  e->zoomx,  e->zoomy,  e->lightr,
                          e->lightg, e->lightb, e->lighta, e->dx,    e->dy,     e->dz};
  for (float f : floats) EXPECT_EQ(f, 0.0f);
  const int ints[] = {e->useinput, e->flag,     e->NumVerts, e->NumTris, e->NumSurfs,
                      e->light,    e->nolight,  e->die,      e->BoxX[0], e->BoxX[1],
                      e->BoxY[0],  e->BoxY[1],  e->BoxZ[0],  e->BoxZ[1], e->rad,
                      e->movetype, e->locid};
  for (int i : ints) EXPECT_EQ(i, 0);
  EXPECT_EQ(e->MyShootTime, 0.0);
  EXPECT_EQ(e->thinktime, 0.0);
  const void *ptrs[] = {e->Owner, e->Enemy, e->Verts, e->Tris,   e->Surfs,
                        e->lwon,  e->prev,  e->next,  e->rVerts, e->lit};
  for (const void *p : ptrs) EXPECT_EQ(p, nullptr);
  // The position must survive the clearing, so the defaults have to be applied before the
  // parameters are stored.
  EXPECT_EQ(e->x, 1.0f);
  EXPECT_EQ(e->z, 3.0f);
  // The storage is a local array, so the destructor is called by hand; delete would pass stack
  // memory to the heap.
  e->~entity_t();
}

TEST_F(Entity, ConstructorsApplyTheirParametersAndNeverLink) {
  entity_t keep;
  // With one entity already linked, a constructor that linked at the front would move Head and one
  // that linked at the back would move Tail.
  AppendEntity(&keep);
  const char *missing = "no-such-model.lwo";
  // The flags say which parameter groups a constructor was given. Parameters count up from 1 in
  // position, velocity, angle order, so a swapped pair shows, and a group not given must read 0.
  struct Made {
    entity_t *e;
    bool pos, vel, ang;
  } made[] = {
      {new entity_t(), false, false, false},
      {new entity_t(missing), false, false, false},
      {new entity_t(1, 2, 3), true, false, false},
      {new entity_t(1, 2, 3, 4, 5, 6), true, true, false},
      {new entity_t(1, 2, 3, 4, 5, 6, 7, 8, 9), true, true, true},
      {new entity_t(missing, 1, 2, 3), true, false, false},
      {new entity_t(missing, 1, 2, 3, 4, 5, 6), true, true, false},
      {new entity_t(missing, 1, 2, 3, 4, 5, 6, 7, 8, 9), true, true, true},
  };
  int n = 0;
  for (const Made &m : made) {
    entity_t &e = *m.e;
    SCOPED_TRACE(n++);
    EXPECT_EQ(e.x, m.pos ? 1.0f : 0.0f);
    EXPECT_EQ(e.y, m.pos ? 2.0f : 0.0f);
    EXPECT_EQ(e.z, m.pos ? 3.0f : 0.0f);
    EXPECT_EQ(e.dx, m.vel ? 4.0f : 0.0f);
    EXPECT_EQ(e.dy, m.vel ? 5.0f : 0.0f);
    EXPECT_EQ(e.dz, m.vel ? 6.0f : 0.0f);
    // The angle parameters go into the orientation, not the look offset.
    EXPECT_EQ(e.yaw, m.ang ? 7.0f : 0.0f);
    EXPECT_EQ(e.pitch, m.ang ? 8.0f : 0.0f);
    EXPECT_EQ(e.roll, m.ang ? 9.0f : 0.0f);
    EXPECT_EQ(e.iyaw, 0.0f);
    EXPECT_EQ(e.ipitch, 0.0f);
    EXPECT_EQ(e.iroll, 0.0f);
    // A model that cannot be found leaves an empty, valid entity.
    EXPECT_EQ(e.NumVerts, 0);
    EXPECT_EQ(e.NumTris, 0);
    EXPECT_EQ(e.NumSurfs, 0);
    EXPECT_EQ(e.Verts, nullptr);
    EXPECT_EQ(e.Tris, nullptr);
    EXPECT_EQ(e.Surfs, nullptr);
    EXPECT_EQ(e.die, 0);
    EXPECT_EQ(e.prev, nullptr);
    EXPECT_EQ(e.next, nullptr);
    EXPECT_EQ(Head, &keep);
    EXPECT_EQ(Tail, &keep);
  }
  // These go while keep is still linked, so a destructor that reset the list ends for an unlinked
  // entity would be caught just below.
  for (const Made &m : made) delete m.e;
  // None of them was on the list, so deleting them leaves it alone.
  EXPECT_EQ(Head, &keep);
  EXPECT_EQ(Tail, &keep);
}

TEST_F(Entity, SetsizeStoresTheBoxTruncatedAndTheMeanHalfExtentPlusTwo) {
  const struct {
    float lx, ly, lz, hx, hy, hz;
    int box[6];
    int rad;
  } cases[] = {
      {-10, -10, -10, 10, 10, 10, {-10, 10, -10, 10, -10, 10}, 12},
      {-2.5f, 0, 0, 2.5f, 1, 1, {-2, 2, 0, 1, 0, 1}, 3},   // (2.5 + 0.5 + 0.5)/3 + 2
      {-1, -2, -3, 4, 5, 6, {-1, 4, -2, 5, -3, 6}, 5},     // (2.5 + 3.5 + 4.5)/3 + 2 = 5.5
      {-8, -4, -8, 8, 4, 8, {-8, 8, -4, 4, -8, 8}, 8},     // the player's ship
  };
  // The radius is cut to an integer too, not rounded: 5.5 gives 5, and the last row gives (8 + 4 +
  // 8)/3 + 2 = 8.67, stored as 8. The third row is off centre, so using the upper bounds instead
  // of half the extents would give 7.
  for (const auto &c : cases) {
    entity_t e;
    e.setsize(c.lx, c.ly, c.lz, c.hx, c.hy, c.hz);
    const int got[6] = {e.BoxX[0], e.BoxX[1], e.BoxY[0], e.BoxY[1], e.BoxZ[0], e.BoxZ[1]};
    for (int k = 0; k < 6; k++) EXPECT_EQ(got[k], c.box[k]) << c.lx << " bound " << k;
    EXPECT_EQ(e.rad, c.rad) << c.lx;
  }
}

// The fourteen fields setit can reach, in its numbering.
static void Settable(const entity_t &e, double out[14]) {
  // Entry k holds the field that setit calls k + 1, so this order must match its numbering. Double
  // holds both the ints and the floats exactly.
  const double v[14] = {double(e.flag), double(e.useinput), e.yaw,   e.pitch, e.roll,
                        e.x,            e.y,                e.z,     double(e.light),
                        double(e.rad),  e.dyaw,             e.dpitch, e.droll,
                        double(e.movetype)};
  // The size is taken from v because out is really a pointer, whose sizeof would not cover the
  // array.
  std::memcpy(out, v, sizeof v);
}

TEST_F(Entity, SetitChangesExactlyItsFieldAndTruncatesIntegersTowardZero) {
  // Runs parallel to the order in Settable; true marks a field stored as an integer.
  const bool integer[14] = {true,  true,  false, false, false, false, false,
                            false, true,  true,  false, false, false, true};
  // Both signs are needed to pin truncation: 4.9 must give 4, where rounding gives 5, and -4.9
  // must give -4, where floor gives -5.
  for (float value : {4.9f, -4.9f}) {
    // Selectors -1, 0 and 15 lie outside the numbering; m - 1 then matches no k, so all fourteen
    // fields must stay as they were.
    for (int m = -1; m <= 15; m++) {
      entity_t e;
      double before[14], after[14];
      Settable(e, before);
      e.setit(m, value);
      Settable(e, after);
      for (int k = 0; k < 14; k++) {
        double want = before[k];
        // Widening the float value gives the same double as widening the stored field; a double
        // literal 4.9 would differ slightly and fail.
        if (k == m - 1) want = integer[k] ? (value > 0 ? 4.0 : -4.0) : double(value);
        EXPECT_EQ(after[k], want) << "setit(" << m << ", " << value << ") field " << k + 1;
      }
    }
  }
}

TEST_F(Entity, LightsMakesALightSourceAndSetitNineLeavesTheColour) {
  entity_t e;
  e.setit(9, 1);
  EXPECT_EQ(e.light, 1);
  EXPECT_EQ(e.lightr + e.lightg + e.lightb + e.lighta + e.lighth, 0.0f);
  e.lights(255, 10, 20, 64, 4);
  EXPECT_EQ(e.lightr, 255.0f);
  EXPECT_EQ(e.lightg, 10.0f);
  EXPECT_EQ(e.lightb, 20.0f);
  EXPECT_EQ(e.lighta, 64.0f);
  EXPECT_EQ(e.lighth, 4.0f);
  EXPECT_EQ(e.light, 1);
}

TEST_F(Entity, DestructorUnlinksByTheNeighboursItHas) {
  // Removes the head, the middle and the tail in turn, each from a fresh list of three.
  for (int gone = 0; gone < 3; gone++) {
    Head = Tail = nullptr;
    entity_t *e[3] = {new entity_t, new entity_t, new entity_t};
    for (entity_t *p : e) AppendEntity(p);
    delete e[gone];
    // a and b are the survivors in list order: entries 1 and 2 when 0 is gone, 0 and 2 when 1 is
    // gone, 0 and 1 when 2 is gone.
    entity_t *a = e[gone == 0 ? 1 : 0], *b = e[gone == 2 ? 1 : 2];
    EXPECT_EQ(Head, a) << gone;
    EXPECT_EQ(Tail, b) << gone;
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, nullptr);
    // Shrinks the list to one and then to none, so the last delete covers an entity with no
    // neighbours, which must clear both ends.
    delete a;
    EXPECT_EQ(Head, b);
    EXPECT_EQ(Tail, b);
    EXPECT_EQ(b->prev, nullptr);
    delete b;
    EXPECT_EQ(Head, nullptr);
    EXPECT_EQ(Tail, nullptr);
  }
}

TEST_F(Entity, DestructorReleasesTheWholeModel) {
  // Under the leak checker a forgotten array of this model is reported.
  entity_t *e = new entity_t(5, 5, 5);
  SetVerts(*e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  SetSurfs(*e, {{200, 100, 50, 255}, {1, 2, 3, 4}});
  SetPolys(*e, {{{0, 1, 2}, 0}, {{1, 3, 2}, 1}});
  // The name must be a heap array because the entity releases it; ten bytes hold the eight
  // characters and the terminator.
  e->lwon = new char[10];
  std::strcpy(e->lwon, "some.lwo");
  // Linking it first makes one delete do both jobs, unlinking and release.
  AppendEntity(e);
  delete e;
  EXPECT_EQ(Head, nullptr);
}

}  // namespace
