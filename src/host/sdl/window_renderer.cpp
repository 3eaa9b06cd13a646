/*
 * Draws the frame through SDL textures, for which open_renderer must have succeeded. A present
 * fits the view to the output, uploads the stale part of shown, picks a texture to scale from and
 * draws it over black. The fit comes first because its scale decides the texture, and the upload
 * precedes the prescaled copy, which is made from the frame's texture.
 */
#include "host/sdl/trace.h"
#include "host/sdl/window_parts.h"

namespace window_parts {

// --- a renderer's textures ----------------------------------------------------------

bool open_renderer()
{
    state.renderer = SDL_CreateRenderer(state.window, -1, 0);
    if (!state.renderer)
        state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
    if (state.renderer)
        state.texture =
            SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              GRAPHICS_WIDTH, GRAPHICS_HEIGHT);
    if (state.texture) SDL_SetTextureScaleMode(state.texture, SDL_ScaleModeNearest);
    return state.texture != nullptr;
}

void bring_texture_up_to_date()
{
    if (state.texture_stale.width == 0) return;
    const FrameRect& r = state.texture_stale;
    SDL_Rect area{r.x, r.y, r.width, r.height};
    // The area starts inside the full frame, so the pitch below is a whole frame row, not the
    // area's width.
    size_t first = static_cast<size_t>(r.y) * GRAPHICS_WIDTH + r.x;
    SDL_UpdateTexture(state.texture, &area, state.shown + first,
                      GRAPHICS_WIDTH * sizeof state.shown[0]);
    state.texture_stale = FrameRect{};
}

// The texture that is filtered into the picture: at a whole multiple the
// frame itself; otherwise the frame repeated prescale times each way, which
// the linear filter blends only where two dots meet.
SDL_Texture* texture_for_view()
{
    // Rounded up, so the filter only ever shrinks: 24 sixteenths give (24 + 15) / 16 = 2, a 1280 x
    // 800 texture.
    int prescale = std::max(1, (state.view.sixteenths + 15) / 16);
    if (state.view.whole() || !SDL_RenderTargetSupported(state.renderer)) return state.texture;
    if (prescale != state.prescale) {
        if (state.prescaled) SDL_DestroyTexture(state.prescaled);
        state.prescaled =
            SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                              GRAPHICS_WIDTH * prescale, GRAPHICS_HEIGHT * prescale);
        // 0 after a failure matches no prescale, so the next present tries again.
        state.prescale = state.prescaled ? prescale : 0;
        if (!state.prescaled) return state.texture;
        SDL_SetTextureScaleMode(state.prescaled, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(state.renderer, state.prescaled);
    SDL_RenderCopy(state.renderer, state.texture, nullptr, nullptr);
    // Back to the window, or the clear and copy that follow would land in the prescaled texture.
    SDL_SetRenderTarget(state.renderer, nullptr);
    return state.prescaled;
}

void present_with_renderer()
{
    int width, height;
    SDL_GetRendererOutputSize(state.renderer, &width, &height);
    fit_view(width, height);
    bring_texture_up_to_date();
    // At scale 0 there is no picture to draw, and the window is only cleared.
    SDL_Texture* source = state.view.sixteenths > 0 ? texture_for_view() : nullptr;
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    if (source) {
        SDL_Rect target{state.view.x, state.view.y, state.view.width, state.view.height};
        SDL_RenderCopy(state.renderer, source, nullptr, &target);
    }
    SDL_RenderPresent(state.renderer);
    trace_drawn_push(0, 0, width, height);
}

}  // namespace window_parts
