#pragma once
// The sky behind both menus: seventeen layers drawn at fixed scales and a darkening layer over the
// stars. Both menu rooms set them on every entry; the values are absolute, so entering again never
// compounds them.
#include "games/second/rooms/RoomCode.h"

namespace secondgame::rooms {

inline void SetMenuSky(RoomCode& code) {
    static const struct {
        const char* layer;
        double scale;
    } layers[] = {{"sky0", 0.5},     {"sky1", 0.45},           {"sky2", 0.4},           {"sky3", 0.35},
                  {"sky4", 0.3},     {"detailOverlay2", 0.85}, {"detailOverlay1", 0.8}, {"detailOverlay0", 0.75},
                  {"detail0", 0.69}, {"detail1", 0.65},        {"detail2", 0.61},       {"detail3", 0.55},
                  {"detail4", 0.21}, {"detail5", 0.15},        {"detail6", 0.09},       {"detail7", 0.06},
                  {"detail8", 0.03}};
    for (const auto& row : layers) code.ScaleLayer(row.layer, row.scale);
    code.LayerAlpha("starSkyDarken", 0.8);
}

}  // namespace secondgame::rooms

// The two post-process objects of a menu work at full resolution whatever the settings say.
#define GAME2_MENU_RESOLUTION(room, n) \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##n##_Create, rooms::Set(VAR_resWidth, 1920), rooms::Set(VAR_resHeight, 1080))
