// Prints palette 0, the first image's palette, one colour a line as RRGGBB.
#include <cstdio>

#include "VelkFlameSS.h"

int main()
{
    for (const auto& rgb : velk::palette[0])
        std::printf("%02x%02x%02x\n", rgb[0], rgb[1], rgb[2]);
    return 0;
}
