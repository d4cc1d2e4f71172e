// vorlex3: the index generator for line-format (format 3) documents.
#include "index/build.h"
#include "index/cd.h"

int main(int argc, char** argv) {
    setBuild(vorlex3Build);
    return cd_main(argc, argv);
}
