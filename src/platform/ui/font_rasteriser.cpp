// Debian's Dear ImGui library leaves the font rasteriser and rectangle packer
// to the program (it is built against the system stb headers), so the UI layer
// compiles their implementations once, here.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
