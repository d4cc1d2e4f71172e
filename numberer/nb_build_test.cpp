// The numberer's tests run in the structured build unless they pick the
// line build themselves (and put the structured one back), as `tallix`'s
// entry point would pick it.
#include "numberer/nb_build.h"

#include <gtest/gtest.h>

namespace tallix {

namespace {

class StructuredBuild : public testing::Environment {
  public:
    void SetUp() override { setBuild(tallixBuild); }
};

const testing::Environment* const structuredBuild =
    testing::AddGlobalTestEnvironment(new StructuredBuild);

} // namespace

} // namespace tallix
