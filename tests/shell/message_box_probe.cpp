// Shows an error box as the program shows it: message_box_probe CAPTION TEXT.
// Its picture is the reference for the program's box.
#include <SDL.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, argv[1], argv[2], nullptr) == 0 ? 0 : 1;
}
