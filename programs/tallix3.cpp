// tallix3: the reference numberer for line-format (format 3) books.
#include "numberer/nb_build.h"
#include "numberer/nb_main.h"

int main(int argc, char** argv) {
    tallix::setBuild(tallix::tallix3Build);
    return tallix::runNumberer(argc, argv);
}
