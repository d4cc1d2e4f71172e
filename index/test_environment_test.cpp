// Every test of the index binary starts under the structured build unless it
// picks another (and puts it back).
#include <gtest/gtest.h>

#include "index/cd_build.h"

namespace vorlex {

namespace {

class StructuredBuild : public ::testing::Environment {
  public:
    void SetUp() override { setBuild(vorlexBuild); }
};

const ::testing::Environment* const structuredBuild =
    ::testing::AddGlobalTestEnvironment(new StructuredBuild);

} // namespace

} // namespace vorlex
