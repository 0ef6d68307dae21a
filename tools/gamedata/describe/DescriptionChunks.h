#pragma once
// The chunks that every game's description generator writes alike, one function a chunk: the game
// supplies its records and these write them in the layout the data builder reads. Chunks only one
// game has are written by that game with the same frame (BeginChunk, BeginList).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/gamedata/describe/DescriptionText.h"

namespace describe {

// The whole description: {"chunks": [ ... ]}, one chunk a line.
inline void BeginDescription(DescriptionText& d) {
    d.Open("{}");
    d.Key("chunks");
    d.Open("[]");
    d.Newline();
}
inline void EndDescription(DescriptionText& d) {
    d.Close("[]");
    d.Close("{}");
    d.Newline();
}

// One chunk: {"tag": TAG, ...}, with a line break after it.
inline void BeginChunk(DescriptionText& d, const char* tag) {
    d.Open("{}");
    d.Field("tag", tag);
}
inline void EndChunk(DescriptionText& d) {
    d.Close("{}");
    d.Newline();
}

// "key": [ ... ]
inline void BeginList(DescriptionText& d, const char* key) {
    d.Key(key);
    d.Open("[]");
}
inline void EndList(DescriptionText& d) { d.Close("[]"); }

inline void WriteIntegers(DescriptionText& d, const char* key, const std::vector<int>& values) {
    BeginList(d, key);
    for (int value : values) d.Integer(value);
    EndList(d);
}

// "GEN8": the game's names, its settings in the order the game lists them, and the room order
// 0 .. roomCount - 1.
struct GeneralChunk {
    std::string projectName, displayName;
    std::vector<std::pair<const char*, double>> settings;
    int lastInstanceId = 0;
    int roomCount = 0;
};
inline void WriteGeneral(DescriptionText& d, const GeneralChunk& general) {
    BeginChunk(d, "GEN8");
    d.Field("project_name", general.projectName);
    d.Field("display_name", general.displayName);
    for (const auto& [key, value] : general.settings) d.Field(key, value);
    d.Field("last_instance_id", general.lastInstanceId);
    d.Key("room_order");
    d.Open("[]");
    for (int i = 0; i < general.roomCount; ++i) d.Integer(i);
    d.Close("[]");
    EndChunk(d);
}

// "OPTN": the option bits the game sets, by name.
inline void WriteOptionBits(DescriptionText& d, const std::vector<const char*>& bits) {
    BeginChunk(d, "OPTN");
    BeginList(d, "bit_names");
    for (const char* bit : bits) d.String(bit);
    EndList(d);
    EndChunk(d);
}

// "SOND" and "AUDO": sounds snd_0 .. snd_N-1, each a tone.
struct Tone {
    const char* wave;
    double frequency, seconds;
    int rate;
    double amplitude;
};
inline void WriteSounds(DescriptionText& d, const std::vector<Tone>& tones) {
    BeginChunk(d, "SOND");
    BeginList(d, "sounds");
    for (size_t i = 0; i < tones.size(); ++i) {
        d.Open("{}");
        d.Field("name", "snd_" + std::to_string(i));
        d.Close("{}");
    }
    EndList(d);
    EndChunk(d);
    BeginChunk(d, "AUDO");
    BeginList(d, "entries");
    for (const Tone& tone : tones) {
        d.Open("{}");
        d.Key("tone");
        d.Open("{}");
        d.Field("wave", tone.wave);
        d.Field("frequency", tone.frequency);
        d.Field("seconds", tone.seconds);
        d.Field("rate", tone.rate);
        d.Field("amplitude", tone.amplitude);
        d.Close("{}");
        d.Close("{}");
    }
    EndList(d);
    EndChunk(d);
}

// "SCPT": scripts by slot; a slot with a negative code index stays empty (null).
struct Script {
    std::string name;
    int codeIndex = -1;
};
inline void WriteScripts(DescriptionText& d, const std::vector<Script>& scripts) {
    BeginChunk(d, "SCPT");
    BeginList(d, "scripts");
    for (const Script& script : scripts) {
        if (script.codeIndex < 0) {
            d.Null();
            continue;
        }
        d.Open("{}");
        d.Field("name", script.name);
        d.Field("code_index", script.codeIndex);
        d.Close("{}");
    }
    EndList(d);
    EndChunk(d);
}

// "GLOB": the code run once at start-up.
inline void WriteGlobalScripts(DescriptionText& d, const std::vector<int>& codeIndices) {
    BeginChunk(d, "GLOB");
    WriteIntegers(d, "code_indices", codeIndices);
    EndChunk(d);
}

// "SPRT": sprites spr_0 .. spr_N-1, each frame a texture page entry.
struct Sprite {
    int width, height, originX, originY;
    double speed;
    std::vector<int> frames;  // TPAG entries
};
inline void WriteSprites(DescriptionText& d, const std::vector<Sprite>& sprites) {
    BeginChunk(d, "SPRT");
    BeginList(d, "sprites");
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& sprite = sprites[i];
        d.Open("{}");
        d.Field("name", "spr_" + std::to_string(i));
        d.Field("width", sprite.width);
        d.Field("height", sprite.height);
        WriteIntegers(d, "origin", {sprite.originX, sprite.originY});
        d.Field("speed", sprite.speed);
        d.Field("speed_type", 1);
        BeginList(d, "frames");
        for (int entry : sprite.frames) {
            d.Open("{}");
            d.Field("page_entry", "TPAG#" + std::to_string(entry));
            d.Close("{}");
        }
        EndList(d);
        d.Close("{}");
        d.Newline();
    }
    EndList(d);
    EndChunk(d);
}

// "SHDR": shaders shd_0 .. shd_N-1; the long ones read better a line each.
struct Shader {
    std::string vertex, pixel;
};
inline void WriteShaders(DescriptionText& d, const std::vector<Shader>& shaders, bool lineEach) {
    BeginChunk(d, "SHDR");
    BeginList(d, "shaders");
    for (size_t i = 0; i < shaders.size(); ++i) {
        d.Open("{}");
        d.Field("name", "shd_" + std::to_string(i));
        d.Field("vertex", shaders[i].vertex);
        d.Field("pixel", shaders[i].pixel);
        d.Close("{}");
        if (lineEach) d.Newline();
    }
    EndList(d);
    EndChunk(d);
}

// "TMLN": timelines, each moment a step and the code it runs.
struct Moment {
    int step, codeIndex;
};
struct Timeline {
    std::string name;
    std::vector<Moment> moments;
};
inline void WriteTimelines(DescriptionText& d, const std::vector<Timeline>& timelines) {
    BeginChunk(d, "TMLN");
    BeginList(d, "timelines");
    for (const Timeline& timeline : timelines) {
        d.Open("{}");
        d.Field("name", timeline.name);
        BeginList(d, "moments");
        for (const Moment& moment : timeline.moments) {
            d.Open("{}");
            d.Field("step", moment.step);
            d.Field("code_index", moment.codeIndex);
            d.Close("{}");
        }
        EndList(d);
        d.Close("{}");
    }
    EndList(d);
    EndChunk(d);
}

// "OBJT": objects with their settings and events. `solid` is written only by a game that sets it
// apart; `more` writes what one game adds before the events (a physics body).
struct Event {
    int type, subtype, codeIndex;
};
struct Object {
    std::string name;
    int sprite, mask, parent, depth;
    bool visible;
    const bool* solid = nullptr;
    bool persistent;
    std::vector<Event> events;
    std::function<void(DescriptionText&)> more;
};
inline void WriteObjects(DescriptionText& d, const std::vector<Object>& objects) {
    BeginChunk(d, "OBJT");
    BeginList(d, "objects");
    for (const Object& object : objects) {
        d.Open("{}");
        d.Field("name", object.name);
        d.Field("sprite", object.sprite);
        d.Field("mask", object.mask);
        d.Field("parent", object.parent);
        d.Field("depth", object.depth);
        d.Field("visible", object.visible);
        if (object.solid) d.Field("solid", *object.solid);
        d.Field("persistent", object.persistent);
        if (object.more) object.more(d);
        BeginList(d, "events");
        for (const Event& event : object.events) {
            d.Open("{}");
            d.Field("type", event.type);
            d.Field("subtype", event.subtype);
            d.Field("code_index", event.codeIndex);
            d.Close("{}");
        }
        EndList(d);
        d.Close("{}");
        d.Newline();
    }
    EndList(d);
    EndChunk(d);
}

// A room of "ROOM": opens the room and writes what every room has; the game writes its views,
// instances and layers, then closes the room with EndRoom.
struct RoomHead {
    std::string name;
    int width, height, creationCode;
};
inline void BeginRoom(DescriptionText& d, const RoomHead& room) {
    d.Open("{}");
    d.Field("name", room.name);
    d.Field("width", room.width);
    d.Field("height", room.height);
    d.Field("speed", 60);
    d.Field("creation_code", room.creationCode);
    d.Field("views_enabled", true);
}
inline void EndRoom(DescriptionText& d) {
    d.Close("{}");
    d.Newline();
}

// A layer's first fields; the game adds the rest and closes it.
inline void BeginLayer(DescriptionText& d, const std::string& name, int id, const char* kind, int depth) {
    d.Open("{}");
    d.Field("name", name);
    d.Field("id", id);
    d.Field("kind", kind);
    d.Field("depth", depth);
}

// An instance layer's ids, closing the layer.
inline void EndInstanceLayer(DescriptionText& d, const std::vector<int>& ids) {
    WriteIntegers(d, "instances", ids);
    d.Close("{}");
}

}  // namespace describe
