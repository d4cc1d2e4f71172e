// vorlex: the index generator for structured (format 4) documents.
#include "index/build.h"
#include "index/cd.h"

int main(int argc, char** argv) {
    setBuild(vorlexBuild);
    return cd_main(argc, argv);
}
