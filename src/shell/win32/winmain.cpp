// The program's entry point on Windows. The command line is not read.
#include "win32platform.h"

#include "velkflamess.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow)
{
    velk::Win32Platform platform(hInstance, nCmdShow);
    return velk::WinMain(platform);
}
