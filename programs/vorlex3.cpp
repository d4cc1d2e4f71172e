// vorlex3: the index generator for line-format (format 3) documents.
#include "index/cd_build.h"
#include "index/cd_driver.h"

int main(int argc, char** argv) {
    vorlex::setBuild(vorlex::vorlex3Build);
    return vorlex::cd_main(argc, argv);
}
