// The SDL2 window backend. (Skeleton: to be built by the platform layer.)
#include <SDL.h>

namespace sdl_backend_placeholder {
int Unused() { return SDL_INIT_VIDEO; }
}  // namespace sdl_backend_placeholder
