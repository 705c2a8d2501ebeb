// Included by the file that defines main(). On Android, SDL's activity starts
// the game through SDL_main, which SDL's header makes main into (with the C
// linkage the activity looks it up by); elsewhere it changes nothing.
#pragma once

#if defined(__ANDROID__)
#include <SDL_main.h>
#endif
