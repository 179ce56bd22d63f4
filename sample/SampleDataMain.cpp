// Writes the sample game's data: sample_data_builder <source folder> <output folder>.
#include "sample/SampleBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output folder>\n", argv[0]);
        return 2;
    }
    return BuildSampleData(argv[1], argv[2]) ? 0 : 1;
}
