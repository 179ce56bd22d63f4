#pragma once
// The sample game started and standing at the garden gate, for end-to-end
// tests of what the interface puts over it.
#include "tests/e2e/SampleGameChecks.h"

namespace e2e {

using SampleGardenTest = SampleGameAtTheGate;

}  // namespace e2e
