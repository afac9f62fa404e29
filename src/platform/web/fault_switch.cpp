// Linked into the test build of the page only: lets an end-to-end test make the running
// program meet one of its fatal faults, as the native death tests do. The shipped page has
// no such entry.
#include <emscripten.h>

#include "platform/test_faults.h"

// The faults of platform/test_faults.h, by their number.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_fault(int which) { meetFault(which); }
