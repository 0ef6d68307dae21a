#pragma once
// What the background drawing built-ins draw. In the newer engine model a background index names a
// sprite, drawn at its first frame; in the older model it names a background resource of the
// background area, which installs the lookup below (that area stands above the drawing).

#include <cstdint>

class IBackgroundImage {
public:
    virtual bool Draw(float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha) const = 0;
    virtual bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                             float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                             float alpha) const = 0;
    virtual bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                          float yscale, uint32_t colour, float alpha) const = 0;
    virtual bool DrawSimple(float x, float y) const = 0;
    virtual bool DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha) const = 0;
    virtual bool DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                           float top, float width, float height, uint32_t colour, float alpha) const = 0;

protected:
    ~IBackgroundImage() = default;
};

// The older model's background resource of an index, or null when there is none.
extern const IBackgroundImage* (*g_LegacyBackgroundLookup)(int index);
