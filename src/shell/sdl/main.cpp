// The screen saver on SDL. Whatever the command line holds is ignored.
#include "sdl_platform.h"

int main()
{
    velk::SdlPlatform platform;
    return velk::WinMain(platform);
}
