// tallix: the reference numberer for structured-format (format 4) books.
#include "numberer/build.h"
#include "numberer/nb_main.h"

int main(int argc, char** argv) {
    setBuild(tallixBuild);
    return runNumberer(argc, argv);
}
