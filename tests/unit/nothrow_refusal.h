// The program makes what may fail to allocate with new (std::nothrow);
// the tests refuse such allocations on purpose. One replacement of that
// operator serves every test file.
#pragma once

namespace nothrow_refusal {
extern bool refuseAll;  // while set, every such allocation fails
extern int count;       // such allocations since the last reset
extern int refuseAt;    // when non-zero, the one numbered refuseAt (from 1) fails
// The same for arrays (new (std::nothrow) T[n]), counted on their own:
// the model loader makes every array that way.
extern int arrayCount;
extern int refuseArrayAt;
}  // namespace nothrow_refusal
