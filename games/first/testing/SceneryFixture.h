/*
 * Thin wrappers over the game's built-in functions let a test move the camera or a layer and read
 * back where it ended up. View calls go through the camera handle kept in a game global, layer
 * calls through the layer's name. Surface pixels are copied into a vector, which the counting
 * helper takes.
 */
#pragma once
// The fixture of the scenery tests: the camera's view, layer positions, layer scripts run on their
// own, and a surface's pixels read back.

#include <memory>
#include <vector>

#include "Files/Graphics/Surface.h"
#include "Files/Image/Bitmap.h"
#include "games/first/testing/WorldFixture.h"

using ScriptBody = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);

class Scenery : public FirstWorldTest {
protected:
    // Read anew on each call, so the view helpers follow the global when it changes.
    double Camera() { return Global(firstgame::VAR_cam); }
    void SetView(double x, double y) {
        Call("camera_set_view_pos", {firstgame::Real(Camera()), firstgame::Real(x), firstgame::Real(y)});
    }
    void SetViewSize(double w, double h) {
        Call("camera_set_view_size", {firstgame::Real(Camera()), firstgame::Real(w), firstgame::Real(h)});
    }
    double ViewX() { return Call("camera_get_view_x", {firstgame::Real(Camera())}); }
    double ViewY() { return Call("camera_get_view_y", {firstgame::Real(Camera())}); }
    static double LayerX(const char* layer) { return Call("layer_get_x", {firstgame::Text(layer)}); }
    static double LayerY(const char* layer) { return Call("layer_get_y", {firstgame::Text(layer)}); }
    static void SetLayer(const char* layer, double x, double y) {
        Call("layer_x", {firstgame::Text(layer), firstgame::Real(x)});
        Call("layer_y", {firstgame::Text(layer), firstgame::Real(y)});
    }
    static void RunScript(ScriptBody script, CInstance* self) {
        // The script gets no arguments, and its result is dropped.
        firstgame::Local ignored;
        script(self, self, &ignored, 0, nullptr);
    }

    // A surface's pixels, rows top first; empty when it cannot be read.
    static std::vector<uint32_t> SurfacePixels(int surface, int width, int height) {
        std::unique_ptr<TBitmap> bitmap(Surface_GetPixels(surface, 0, 0, width, height));
        std::vector<uint32_t> pixels;
        if (!bitmap) return pixels;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = nullptr;
            bitmap->GetScanLine(y, &row, nullptr);
            // Takes each pixel as one 32-bit word, so pixel (x, y) lands at y * width + x.
            const uint32_t* words = reinterpret_cast<const uint32_t*>(row);
            pixels.insert(pixels.end(), words, words + width);
        }
        return pixels;
    }
    // Counts partial alpha too: 0x01000000 counts, 0x00FFFFFF does not. An unreadable surface also
    // gives 0, so check the vector's size first.
    static int Opaque(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels) n += (p >> 24) != 0;
        return n;
    }
};
