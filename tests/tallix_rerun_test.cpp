// A structured book that tallix must be able to number again and again, run
// three times (tallix_twins_test.cpp has the books of both builds).
#include "tests/tallix_fixture.h"

#include <string>
#include <vector>

namespace {

using tallixtest::Book;
using tallixtest::doc;
using tallixtest::t;

class Rerun : public Book {};

// The first page start of a pass may stand in a later document, after pages
// that the page counter has already numbered: it starts the counters under P
// afresh, like a page setting.
TEST_F(Rerun, APageStartInALaterDocumentRestartsTheCountersUnderP) {
    dir.write("CONFIG.NUM", "F P\n");
    std::string first = doc({t("{F}, end.")});
    first.replace(first.find("(PGSTART 1)"), 11, "");
    dir.write("A.QMK", first);
    dir.write("B.QMK", doc({t("{F}, end.")}));
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        runOk({"A", "B"});
        EXPECT_NE(dir.read("A.QMK").find(t("{F}1, end.")), std::string::npos);
        EXPECT_EQ(dir.read("B.QMK"), doc({t("{F}1, end.")}));
    }
}

} // namespace
