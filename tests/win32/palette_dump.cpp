// Prints the engine's palettes, one colour a line: palette number, then RRGGBB.
// The end-to-end test checks every colour on the screen against these.
#include <cstdio>

#include "VelkFlameSS.h"

int main()
{
    for (int k = 0; k < velk::kPalettes; k++)
        for (const auto& entry : velk::palette[k])
            std::printf("%d %02X%02X%02X\n", k, entry[0], entry[1], entry[2]);
    return 0;
}
