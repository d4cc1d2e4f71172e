// tallix: the reference numberer for structured-format (format 4) books.
#include "numberer/nb_build.h"
#include "numberer/nb_main.h"

int main(int argc, char** argv) {
    tallix::setBuild(tallix::tallixBuild);
    return tallix::runNumberer(argc, argv);
}
