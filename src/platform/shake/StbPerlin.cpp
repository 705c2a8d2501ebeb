// The one place the Perlin noise of stb is compiled, so the shake does not
// depend on a prebuilt stb library (phones have none).
#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>
