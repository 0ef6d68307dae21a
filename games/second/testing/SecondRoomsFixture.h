#pragma once
// The second game in one of its rooms, just after the room's set-up: the placed instances that
// carry code are found by their code number n, the n-th such instance of the room, after checking
// that the code bound to it is the room's function numbered n.

#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Code/GameLink.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomTable.h"
#include "games/second/testing/SecondWorldFixture.h"

class SecondRoomsTest : public SecondWorldTest {
protected:
    // Starts the game, leaves the start room and enters the room: its set-up has run and no step
    // of it yet.
    void Enter(int room) {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        GotoRoom(room);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), room) << Console();
    }

    CInstance* CodeInstance(int n) {
        const std::string roomName = Room_Data(Room())->Name();
        int k = 0;
        for (const RoomInstanceRecord& record : Room_Current()->placements->instances) {
            // Placements keep code units; one without code has the unit of no function.
            const CCode* unit = nullptr;
            for (int32_t position : {record.creationCode, record.preCreateCode}) {
                const CCode* candidate = position >= 0 ? Code_GetCode(position) : nullptr;
                if (candidate && candidate->compiled) unit = candidate;
            }
            if (!unit || k++ != n) continue;
            const std::string name = unit->compiled->name;
            const std::string stem = "zsl_RoomCC_" + roomName + "_" + std::to_string(n) + "_";
            EXPECT_TRUE(name == stem + "Create" || name == stem + "PreCreate") << name;
            return Instance_FindById(record.id);
        }
        ADD_FAILURE() << roomName << " has no instance code " << n;
        return nullptr;
    }

    static bool Playing(int sound) {
        return ScriptValue_ToReal(CallBuiltin("audio_is_playing", {ScriptValue::Real(sound)})) > 0.5;
    }
    static double Pitch(int sound) {
        return ScriptValue_ToReal(CallBuiltin("audio_sound_get_pitch", {ScriptValue::Real(sound)}));
    }
};
