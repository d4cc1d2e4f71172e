// vorlex: the index generator for structured (format 4) documents.
#include "index/cd_build.h"
#include "index/cd_driver.h"

int main(int argc, char** argv) {
    vorlex::setBuild(vorlex::vorlexBuild);
    return vorlex::cd_main(argc, argv);
}
