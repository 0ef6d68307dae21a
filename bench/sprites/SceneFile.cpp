/*
 * Turns a JSON description of a game into a game file whose sprite scene has the requested size.
 * The text is parsed into a tree, Resize edits the tree in place, and the result is serialised
 * again for GameData_Build, whose bytes go to disk. The lookup helpers return pointers borrowed
 * from the tree, so these are valid until the root is released. A failing step leaves its reason
 * in the error string and ends the run with false.
 */
#include "bench/sprites/SceneFile.h"

#include <json-c/json.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/gamedata/GameData.h"

namespace {

constexpr const char* kSceneRoom = "rm_sprites";
constexpr const char* kMovingSprite = "spr_ball";

// Returns null when the list or the tag is absent. Chunks passed on the way are expected to carry
// a tag, unlike the items in FindNamed, which skips those without a name.
json_object* FindChunk(json_object* root, const char* tag) {
    json_object* chunks = json_object_object_get(root, "chunks");
    for (size_t i = 0; chunks && i < json_object_array_length(chunks); ++i) {
        json_object* chunk = json_object_array_get_idx(chunks, i);
        if (std::string(json_object_get_string(json_object_object_get(chunk, "tag"))) == tag) return chunk;
    }
    return nullptr;
}

json_object* FindNamed(json_object* list, const char* name) {
    for (size_t i = 0; list && i < json_object_array_length(list); ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        json_object* itemName = json_object_object_get(item, "name");
        if (itemName && std::string(json_object_get_string(itemName)) == name) return item;
    }
    return nullptr;
}

void SetInt(json_object* object, const char* key, int value) {
    // Adding under an existing key replaces and frees the old value, and the object takes
    // ownership of the new one.
    json_object_object_add(object, key, json_object_new_int(value));
}

// Resizes the description in place; false when it lacks a part the scene needs.
bool Resize(json_object* root, const SceneSize& size, std::string& error) {
    json_object* general = FindChunk(root, "GEN8");
    json_object* rooms = FindChunk(root, "ROOM");
    json_object* sprites = FindChunk(root, "SPRT");
    json_object* pages = FindChunk(root, "TPAG");
    if (!general || !rooms || !sprites || !pages) {
        error = "the description lacks a GEN8, ROOM, SPRT or TPAG chunk";
        return false;
    }
    SetInt(general, "window_width", size.roomWidth);
    SetInt(general, "window_height", size.roomHeight);

    json_object* room = FindNamed(json_object_object_get(rooms, "rooms"), kSceneRoom);
    json_object* sprite = FindNamed(json_object_object_get(sprites, "sprites"), kMovingSprite);
    // The window size has already been changed here, so a failure can leave the tree half edited.
    // The caller discards it in that case.
    if (!room || !sprite) {
        error = std::string("the description has no room ") + kSceneRoom + " or no sprite " + kMovingSprite;
        return false;
    }
    SetInt(room, "width", size.roomWidth);
    SetInt(room, "height", size.roomHeight);

    const int side = size.spriteSide;
    SetInt(sprite, "width", side);
    SetInt(sprite, "height", side);
    // The origin is the sprite's centre, rounded down: side 16 gives 8, 8 and side 17 also gives
    // 8, 8. The array now belongs to the sprite and must not be released separately.
    json_object* origin = json_object_new_array();
    json_object_array_add(origin, json_object_new_int(side / 2));
    json_object_array_add(origin, json_object_new_int(side / 2));
    json_object_object_add(sprite, "origin", origin);

    // The sprite's frames are page entries "TPAG#n": their images take the new size.
    json_object* entries = json_object_object_get(pages, "entries");
    json_object* frames = json_object_object_get(sprite, "frames");
    for (size_t i = 0; frames && i < json_object_array_length(frames); ++i) {
        std::string ref =
            json_object_get_string(json_object_object_get(json_object_array_get_idx(frames, i), "page_entry"));
        size_t at = ref.find('#');
        // The digits after '#' index the entries list, so "TPAG#3" means entry 3. A reference
        // without '#' or with an index past the end yields null and ends in the error below.
        json_object* entry = at == std::string::npos ? nullptr
                                                     : json_object_array_get_idx(
                                                           entries, static_cast<size_t>(std::stoi(ref.substr(at + 1))));
        json_object* image = entry ? json_object_object_get(entry, "image") : nullptr;
        if (!image) {
            error = "a frame of " + std::string(kMovingSprite) + " names no page entry with an image";
            return false;
        }
        SetInt(image, "width", side);
        SetInt(image, "height", side);
    }
    // Room on one page for every entry side by side, whatever the sprite's size.
    int page = 128;
    while (page < 4 * side + 64) page *= 2;
    // The size is a power of two from 128 up: side 16 needs 128 and gets 128, side 64 needs 320
    // and gets 512.
    SetInt(pages, "page_size", page);
    return true;
}

}  // namespace

bool SceneFile_Write(const std::string& descriptionFile, const SceneSize& size, const std::string& gameFile,
                     std::string& error) {
    std::ifstream in(descriptionFile, std::ios::binary);
    if (!in) {
        error = "cannot read " + descriptionFile;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    json_object* root = json_tokener_parse(text.str().c_str());
    // An empty file ends here too, since parsing it yields no object.
    if (!root) {
        error = descriptionFile + " is not JSON";
        return false;
    }
    bool resized = Resize(root, size, error);
    // The serialised text is owned by the tree, so it is copied into a string before the release
    // below. That release runs whether or not the resize succeeded.
    std::string resizedText = resized ? json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN) : "";
    json_object_put(root);
    if (!resized) return false;

    std::vector<uint8_t> file;
    // Building comes before the output is opened, so a failed build does not truncate an existing
    // game file.
    if (!GameData_Build(resizedText, file, error)) return false;
    std::ofstream out(gameFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // One check covers both a file that could not be opened and a write that failed, as either
    // leaves the stream in a failed state.
    if (!out) {
        error = "cannot write " + gameFile;
        return false;
    }
    return true;
}
